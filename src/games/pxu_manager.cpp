#include "games/pxu_manager.h"

#include "foundation/codec/compression.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/resources.h"
#include "foundation/files/safe_replace.h"
#include "foundation/log/log.h"
#include "foundation/system/machine.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "services/locale/locale_manager.h"

#include <algorithm>

namespace qel {
namespace {

constexpr uint16_t kPackedToolResource = 900;
constexpr size_t kMaxToolSize = 256 * kMiB;

bool IsToday(const FILETIME& time)
{
    FILETIME local{};
    SYSTEMTIME then{};
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &then))
        return false;

    SYSTEMTIME now{};
    GetLocalTime(&now);
    return then.wYear == now.wYear && then.wMonth == now.wMonth && then.wDay == now.wDay;
}

/// One of the tool's switches, whose value is always one argument: quoted where a blank would split it. Empty for a
/// value that would end the quote or the line, which the tool is never given.
std::optional<std::wstring> ToolSwitch(std::wstring_view name, std::wstring_view value, bool quoted = false)
{
    const bool breaks_out = std::ranges::any_of(value, [](wchar_t character) {
        return character == L'\'' || character == L'"' || character < L' ' || character == 0x7F;
    });
    if (breaks_out)
        return std::nullopt;
    quoted = quoted || value.empty() || value.find(L' ') != value.npos;
    return quoted ? Format(L"-%s:'%s'", name, value) : Format(L"-%s:%s", name, value);
}

} // namespace

CPXUManager::CPXUManager()
    : folder_(GetParentFolder(GetThisModulePath())), executable_path_(JoinPath(folder_, L"PXU.exe")),
      log_path_(JoinPath(folder_, L"PXU.log"))
{
}

bool CPXUManager::ExtractExecutable() const
{
    const HMODULE resources = CLocaleManager::GetInstance().GetResourceModule();
    if (!resources || folder_.empty())
        return false;

    const std::optional<Bytes> program =
        Inflate(GetResourceBytes(resources, kPackedToolResource), DeflateFormat::Gzip, kMaxToolSize);
    return program && SafeReplaceFile(executable_path_, *program, nullptr);
}

bool CPXUManager::Run(uint32_t game_code, std::wstring_view serial_text, std::wstring_view locale,
                      std::wstring_view game_executable) const
{
    if (!FileExists(executable_path_) && !ExtractExecutable())
        return false;
    if (IsLogCurrent())
        return true;

    const std::optional<std::wstring> serial = ToolSwitch(L"zrsn", serial_text);
    const std::optional<std::wstring> region = ToolSwitch(L"locale", locale);
    const std::optional<std::wstring> executable = ToolSwitch(L"game-executable-path", game_executable, true);
    if (!serial || !region || !executable)
    {
        Log(L"PXU not run : a value would not stay one argument (zrsn: %s, locale: %s, game: %s)", serial_text, locale,
            game_executable);
        return false;
    }
    return Execute(Format(L"-gamecode:%d %s %s %s", game_code, *serial, *region, *executable)) && ResetLog();
}

bool CPXUManager::Execute(const std::wstring& parameters) const
{
    // The tool gets its folder as its working folder; the launcher's own, which every thread shares, stays.
    const ShellRequest request{.file = executable_path_, .parameters = parameters, .folder = folder_, .show = SW_HIDE};
    return Machine::Current().ShellExecute(request).has_value();
}

bool CPXUManager::IsLogCurrent() const
{
    WIN32_FILE_ATTRIBUTE_DATA log{};
    return GetFileAttributesExW(log_path_.c_str(), GetFileExInfoStandard, &log) &&
           !(log.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsToday(log.ftLastAccessTime);
}

bool CPXUManager::ResetLog() const
{
    // Emptying the file would leave its access time as it is.
    RemoveFile(log_path_);
    return static_cast<bool>(WriteWholeFile(log_path_, {}));
}

} // namespace qel

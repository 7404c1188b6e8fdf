#include "games/launcher_environment.h"

#include "foundation/base/last_error.h"
#include "foundation/files/file_system.h"
#include "foundation/files/file_version.h"
#include "foundation/files/folders.h"
#include "foundation/files/image_machine.h"
#include "foundation/log/log.h"
#include "foundation/net/remote_file.h"
#include "foundation/process/host_handover.h"
#include "foundation/process/link_mark.h"
#include "foundation/system/machine.h"
#include "foundation/system/os_version.h"
#include "foundation/text/display.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "games/game_info.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

#include <algorithm>

namespace qel {
namespace {

constexpr size_t kMaxSelfArgumentsLength = 2000;

std::wstring GetBuildId(const std::wstring& module)
{
    return GetFileVersionString(module, L"BuildId");
}

} // namespace

std::optional<std::wstring> GetLauncherDataFolder()
{
    return GetQELDataFolder(LoadString(Text::CompanyName), IfMissing::Create);
}

bool IsLauncherProgram(const std::wstring& path)
{
    return GetFileVersionString(path, L"ProductName") == kProductName;
}

bool IsHostOfThisBuild(const std::wstring& program)
{
    const std::wstring ours = GetBuildId(GetThisModulePath());
    if (ours.empty() || GetBuildId(program) != ours ||
        GetFileVersionString(program, L"OriginalFilename") != kHostFileName)
        return false;

    // A setup program carries a library of its own, which can't be told from here: it isn't a host.
    const bool is_64bit = GetImageMachine(program) == ImageMachine::X64;
    return GetBuildId(FindHostLibrary(GetParentFolder(program), kLibraryFileName, is_64bit)) == ours;
}

std::optional<std::wstring> GetWebViewFolder()
{
    const std::optional<std::wstring> data = GetQELDataFolder(LoadString(Text::CompanyName), IfMissing::Leave);
    if (!data)
        return std::nullopt;
    return JoinPath(*data, sizeof(void*) == sizeof(uint64_t) ? L"webview_x64" : L"webview_x86");
}

std::wstring GetFontFilePath(FontHome home)
{
    std::optional<std::wstring> folder;
    if (home == FontHome::CommonDataFolder)
        folder = GetCommonDataFolder(LoadString(Text::CompanyName));
    else if (const std::wstring library = GetThisModulePath(); !library.empty())
        folder = GetParentFolder(library);
    else
        folder = GetTempFolder();

    if (folder)
        return JoinPath(*folder, L"zrfont.tmp");

    Log(L"Font Path is not defined");
    return {};
}

std::optional<DatedGamePath> BuildDatedGamePath(const WorkFolderPlace& place, const SYSTEMTIME& release_time)
{
    return BuildWorkFolderPath(place, FormatFolderStamp(release_time));
}

std::optional<DatedGamePath> BuildWorkFolderPath(const WorkFolderPlace& place, std::wstring_view stamp)
{
    const bool is_patch = place.kind == WorkKind::Patch;
    const std::wstring game_root = place.download_root.empty()
                                       ? std::wstring()
                                       : NormalizePath(JoinPath(place.download_root, Format(L"%u", place.game_code)));

    // A patch deletes the root once it has ended well, so that must never be a folder that the player happened to
    // install the game in. An install's deletes refuse the game's folder themselves.
    const bool holds_game = is_patch && !game_root.empty() && IsSameOrInsideFolder(place.install_folder, game_root);
    if (!game_root.empty() && !holds_game)
        return DatedGamePath{game_root, JoinPath(game_root, is_patch ? L"patch" : L"install", stamp)};

    if (is_patch && !place.install_folder.empty())
    {
        std::wstring root = JoinPath(place.install_folder, kPatchWorkFolder);
        std::wstring folder = JoinPath(root, stamp);
        return DatedGamePath{std::move(root), std::move(folder)};
    }
    if (!is_patch && !place.scratch_folder.empty())
        return DatedGamePath{{}, JoinPath(place.scratch_folder, stamp)};
    return std::nullopt;
}

std::optional<SYSTEMTIME> GetReleaseTime(const std::wstring& url, std::wstring* error, HANDLE cancel)
{
    constexpr Milliseconds kLongestSilence = 10s;
    if (url.empty())
        return std::nullopt;

    const Result<RemoteFileHead> file = GetRemoteFileLastModified(url, {.timeout = kLongestSilence, .cancel = cancel});
    if (error)
        *error = file ? std::wstring() : file.Why().what;
    return file ? std::optional(file->last_modified.value_or(LocalTimeNow())) : std::nullopt;
}

std::wstring GetDownloadFolderPath()
{
    const std::wstring root = CLocaleManager::GetInstance().GetDefaultInstallRoot();
    return JoinPath(root.empty() ? L"C:" : root, LoadString(Text::PublisherName), L"Download");
}

bool CopyLauncherModules(const InstallParams& job, std::wstring* error)
{
    if (job.shared_root_folder.empty())
        return true;

    const auto copy = [&](const std::wstring& name, bool is_module) {
        const std::wstring source = JoinPath(job.shared_root_folder, L"QEL", name);
        const std::wstring target = JoinPath(job.install_folder, name);

        // A game may ship a file of a module's name: only one of our modules is ours to replace.
        const bool is_games = is_module && PathExists(target) && !IsLauncherProgram(target);
        const Result<> copied =
            is_games ? Result<>(Failure{.detail = ERROR_FILE_EXISTS}) : CopyFileOverwrite(source, target);
        if (copied)
            return true;

        const DWORD cause = copied.Why().detail;
        if (error)
            *error = Format(L"QEL Module copy failed(%u) : %s to %s%s", cause, source, target,
                            is_games ? L", which is the game's own file" : L"");
        return FailWith(cause);
    };
    return std::ranges::all_of(kUninstallModules, [&](const wchar_t* name) { return copy(name, true); }) &&
           copy(GameInfoFileName(job.game_code, job.channel), false);
}

bool RunSelf(const std::wstring& given, RunSelfOptions options)
{
    // An elevated process gets a new environment, so the mark of a link's run goes on the command line.
    const std::wstring arguments = KeepLinkMark(given);
    if (arguments.size() > kMaxSelfArgumentsLength)
    {
        if (options.prompts)
            options.prompts->ShowSystemBox(L"Argument Length is Too Long!", L"Error!", SystemBox::Error);
        return false;
    }

    const std::optional<UniqueHandle> process = Machine::Current().ShellExecute({
        .verb = options.elevate && IsWindowsVistaOrLater() ? L"runas" : L"open",
        .file = GetProgramPath(),
        .parameters = arguments,
        .owner = GetForegroundWindow(),
    });
    if (!process)
    {
        const DWORD error = GetLastError();
        if (error != ERROR_CANCELLED && options.prompts)
            options.prompts->ShowSystemBox(Format(L"QEL Execute Failed! (error code=%d)\r\n", error), L"ERROR!",
                                           SystemBox::Error);
        return false;
    }

    if (options.wait && *process)
        WaitForAny({process->Get()});
    return true;
}

} // namespace qel

#include "games/reserved_names.h"

#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/game_info.h"

#include <array>

namespace qel {
namespace {

constexpr std::wstring_view kPatchWorkFolder = L"QEL_patch";
constexpr std::wstring_view kDownloadFolder = L"Download";

bool IsSameName(std::wstring_view name, std::wstring_view reserved)
{
    return FileNameKey(name) == FileNameKey(reserved);
}

bool IsSameOrInside(std::wstring_view name, std::wstring_view folder)
{
    return IsSameName(name, folder) || FileNameKey(name).starts_with(FileNameKey(folder) + L'\\');
}

/// `<code>_<two digits>.dat`, the information of one of the game's services.
bool IsServiceInformation(std::wstring_view name, uint32_t game_code)
{
    const std::wstring prefix = Format(L"%u_", game_code);
    constexpr std::wstring_view kSuffix = L".dat";
    constexpr size_t kDigits = 2;
    if (name.size() != prefix.size() + kDigits + kSuffix.size() || !StartsWithNoCase(name, prefix) ||
        !EndsWithNoCase(name, kSuffix))
        return false;
    const std::wstring_view digits = name.substr(prefix.size(), kDigits);
    return digits.find_first_not_of(L"0123456789") == digits.npos;
}

/// The launcher's file that `name` reaches in the game's folder.
std::optional<std::wstring> FindOwnFile(std::wstring_view name, uint32_t game_code)
{
    if (IsSameOrInside(name, kPatchWorkFolder))
        return std::wstring(kPatchWorkFolder);
    if (game_code == 0)
        return std::nullopt;

    const std::wstring code = Format(L"%u", game_code);
    if (const std::wstring work = JoinWithBackslash(kDownloadFolder, code); IsSameOrInside(name, work))
        return work;

    const std::array<std::wstring, 4> files = {code + kFileListCacheSuffix, code + kRestoreFlagSuffix,
                                               kManifestRecordPrefix + code, GameInfoKey(game_code, 0) + L".dat"};
    for (const std::wstring& file : files)
    {
        if (IsSameName(name, file))
            return file;
    }
    if (IsServiceInformation(name, game_code))
        return std::wstring(name);
    return std::nullopt;
}

/// The name of which `name` would be a file built beside, by its suffix; empty when it has none of those.
std::optional<std::wstring_view> FindBuiltFrom(std::wstring_view name)
{
    for (const std::wstring_view suffix : {kDeltaOutputSuffix, kObjectWholeSuffix, kObjectDeltaSuffix})
    {
        if (EndsWithNoCase(name, suffix))
            return name.substr(0, name.size() - suffix.size());
    }

    // `.<digit>` goes before the reboot suffix.
    constexpr size_t kNumberSize = 2;
    const std::wstring_view aside = kRebootAsideSuffix;
    if (!EndsWithNoCase(name, aside) || name.size() < aside.size() + kNumberSize)
        return std::nullopt;
    const std::wstring_view stem = name.substr(0, name.size() - aside.size());
    const wchar_t digit = stem.back();
    if (stem[stem.size() - kNumberSize] != L'.' || digit < L'0' || digit >= L'0' + kRebootAsideNames)
        return std::nullopt;
    return stem.substr(0, stem.size() - kNumberSize);
}

} // namespace

std::optional<ReservedNameClash> FindReservedName(const FileNameSet& names, uint32_t game_code)
{
    for (const std::wstring_view name : names.Names())
    {
        if (std::optional<std::wstring> own = FindOwnFile(name, game_code))
            return ReservedNameClash{std::wstring(name), std::move(*own)};

        const std::optional<std::wstring_view> built_from = FindBuiltFrom(name);
        if (const std::wstring* other = built_from ? names.Find(*built_from) : nullptr)
            return ReservedNameClash{std::wstring(name), *other};
    }
    return std::nullopt;
}

} // namespace qel

#include "games/reserved_names.h"

#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/game_info.h"

#include <algorithm>
#include <vector>

namespace qel {
namespace {

constexpr std::wstring_view kDownloadFolder = L"Download";

struct OwnFileShape
{
    OwnFile file;
    std::wstring_view prefix;
    std::wstring_view suffix;
};

constexpr OwnFileShape kOwnFiles[] = {
    {OwnFile::FileListCache, L"", L"_QEL_v2"},
    {OwnFile::OldFileListCache, L"", L"_QEL_v1"},
    {OwnFile::RestoreFlag, L"", L"_QEL_RESTORE_FLAG"},
    {OwnFile::ManifestRecord, L"rfm-manifest-", L""},
};

/// One of the launcher's names, with its key.
struct OwnName
{
    std::wstring name;
    std::wstring key;
};

/// The launcher's own names in one game's folder, made once for all the names of a set.
struct OwnNames
{
    std::vector<OwnName> folders; ///< What lies inside them is the launcher's too.
    std::vector<OwnName> files;
    std::wstring service_prefix; ///< `<code>_`; empty in a folder of no game's.
};

OwnName Own(std::wstring name)
{
    std::wstring key = FileNameKey(name);
    return {std::move(name), std::move(key)};
}

OwnNames OwnNamesOf(uint32_t game_code)
{
    OwnNames own;
    own.folders.push_back(Own(std::wstring(kPatchWorkFolder)));
    if (game_code == 0)
        return own;

    const std::wstring code = Format(L"%u", game_code);
    own.folders.push_back(Own(JoinWithBackslash(kDownloadFolder, code)));
    for (const OwnFileShape& shape : kOwnFiles)
        own.files.push_back(Own(OwnFileName(shape.file, game_code)));
    own.files.push_back(Own(GameInfoFileName(game_code, 0)));
    own.service_prefix = code + L'_';
    return own;
}

bool IsSameOrInside(std::wstring_view key, std::wstring_view folder_key)
{
    return key.starts_with(folder_key) && (key.size() == folder_key.size() || key[folder_key.size()] == L'\\');
}

/// `<code>_<two digits>.dat`, the information of one of the game's services.
bool IsServiceInformation(std::wstring_view name, std::wstring_view prefix)
{
    constexpr std::wstring_view kSuffix = L".dat";
    constexpr size_t kDigits = 2;
    if (prefix.empty() || name.size() != prefix.size() + kDigits + kSuffix.size() || !StartsWithNoCase(name, prefix) ||
        !EndsWithNoCase(name, kSuffix))
        return false;
    const std::wstring_view digits = name.substr(prefix.size(), kDigits);
    return digits.find_first_not_of(L"0123456789") == digits.npos;
}

/// The launcher's file that `name`, of key `key`, reaches in the game's folder, as that file or a folder above it.
std::optional<std::wstring> FindOwnFile(std::wstring_view name, std::wstring_view key, const OwnNames& own)
{
    for (const OwnName& folder : own.folders)
    {
        if (IsSameOrInside(key, folder.key))
            return folder.name;
    }

    // The launcher's files lie in the game's folder itself, so only the first element can reach one.
    const size_t first_end = std::min(key.find(L'\\'), key.size());
    const std::wstring_view first_key = key.substr(0, first_end);
    for (const OwnName& file : own.files)
    {
        if (first_key == file.key)
            return file.name;
    }
    if (const std::wstring_view first = name.substr(0, first_end); IsServiceInformation(first, own.service_prefix))
        return std::wstring(first);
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

/// The file of `names` beside which the launcher builds `name` or a folder above it.
const std::wstring* FindBuiltBeside(std::wstring_view name, std::wstring_view key, const FileNameSet& names)
{
    for (size_t end = name.find(L'\\');; end = name.find(L'\\', end + 1))
    {
        // Cutting a suffix off the name cuts it off the key.
        const std::optional<std::wstring_view> built_from = FindBuiltFrom(name.substr(0, end));
        if (const std::wstring* other = built_from ? names.FindByKey(key.substr(0, built_from->size())) : nullptr)
            return other;
        if (end == name.npos)
            return nullptr;
    }
}

} // namespace

std::wstring OwnFileName(OwnFile file, uint32_t game_code)
{
    const OwnFileShape& shape = *std::ranges::find(kOwnFiles, file, &OwnFileShape::file);
    return Format(L"%s%u%s", shape.prefix, game_code, shape.suffix);
}

std::optional<ReservedNameClash> FindReservedName(const FileNameSet& names, uint32_t game_code)
{
    const OwnNames own = OwnNamesOf(game_code);
    for (const auto& [key, name] : names)
    {
        if (std::optional<std::wstring> found = FindOwnFile(name, key, own))
            return ReservedNameClash{name, std::move(*found)};
        if (const std::wstring* other = FindBuiltBeside(name, key, names))
            return ReservedNameClash{name, *other};
    }
    return std::nullopt;
}

} // namespace qel

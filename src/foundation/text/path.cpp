#include "foundation/text/path.h"

#include "foundation/text/strings.h"
#include "foundation/text/system_text.h"

#include <algorithm>

namespace qel {
namespace {

constexpr size_t kDriveLength = 2;     // "C:"
constexpr size_t kDriveRootLength = 3; // "C:\"
constexpr size_t kServerOffset = 2;    // "\\"

// Behind the verbatim prefixes, a path may be of any length and Windows takes its names exactly as they are.
constexpr std::wstring_view kSharePrefix = L"\\\\";
constexpr std::wstring_view kVerbatimPrefix = L"\\\\?\\";
constexpr std::wstring_view kVerbatimSharePrefix = L"\\\\?\\UNC\\";

bool StartsWithDrive(std::wstring_view path)
{
    if (path.size() < kDriveLength || path[1] != L':')
        return false;
    return (path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z');
}

/// The length of "C:\" or "\\server\share" at the start of the path; 0 when it has neither.
size_t RootLength(std::wstring_view path)
{
    if (StartsWithDrive(path))
        return path.size() > kDriveLength && IsPathSeparator(path[kDriveLength]) ? kDriveRootLength : 0;
    if (path.find_first_not_of(kPathSeparators) != kServerOffset)
        return 0;

    size_t position = kServerOffset;
    const std::wstring_view server = NextToken(path, kPathSeparators, position);
    const size_t share_offset = position;
    const std::wstring_view share = NextToken(path, kPathSeparators, position);
    return server == L"?" || server == L"." || share.empty() ? 0 : share_offset + share.size();
}

size_t FileNameOffset(std::wstring_view path)
{
    const size_t separator = path.find_last_of(kPathSeparators);
    return separator == path.npos ? 0 : separator + 1;
}

size_t ExtensionOffset(std::wstring_view path)
{
    const size_t dot = path.rfind(L'.');
    return dot == path.npos || dot < FileNameOffset(path) ? path.size() : dot;
}

std::wstring WithSeparator(std::wstring_view path, wchar_t separator)
{
    std::wstring result(path);
    std::ranges::replace_if(result, IsPathSeparator, separator);
    return result;
}

std::optional<std::wstring> Resolve(const std::wstring& path)
{
    return ReadSystemText(
        [&](wchar_t* buffer, DWORD capacity) { return GetFullPathNameW(path.c_str(), capacity, buffer, nullptr); });
}

} // namespace

std::wstring JoinWithBackslash(std::wstring_view left, std::wstring_view right)
{
    std::wstring joined(left);
    if (!joined.ends_with(L'\\'))
        joined += L'\\';
    joined += right;
    return joined;
}

std::wstring GetParentFolder(std::wstring_view path)
{
    const std::wstring_view folder = path.substr(0, FileNameOffset(path));
    const size_t least = std::max<size_t>(RootLength(path), !path.empty() && IsPathSeparator(path.front()));
    return std::wstring(path.substr(0, std::max(TrimRight(folder, kPathSeparators).size(), least)));
}

std::wstring GetFileName(std::wstring_view path)
{
    return std::wstring(path.substr(FileNameOffset(path)));
}

std::wstring GetExtension(std::wstring_view path)
{
    return std::wstring(path.substr(ExtensionOffset(path)));
}

std::wstring RemoveExtension(std::wstring_view path)
{
    return std::wstring(path.substr(0, ExtensionOffset(path)));
}

std::wstring GetPathRoot(std::wstring_view path)
{
    return ToBackslashes(path.substr(0, RootLength(path)));
}

bool IsAbsolutePath(std::wstring_view path)
{
    return RootLength(path) > 0;
}

std::wstring WithTrailingBackslash(std::wstring_view path)
{
    return path.empty() ? std::wstring() : WithoutTrailingBackslash(path) + L'\\';
}

std::wstring WithoutTrailingBackslash(std::wstring_view path)
{
    return std::wstring(TrimRight(path, kPathSeparators));
}

std::wstring ToBackslashes(std::wstring_view path)
{
    return WithSeparator(path, L'\\');
}

std::wstring ToForwardSlashes(std::wstring_view path)
{
    return WithSeparator(path, L'/');
}

std::wstring GetFullPath(const std::wstring& path)
{
    if (path.starts_with(L'\\') || StartsWithDrive(path))
        return path;
    return Resolve(path).value_or(path);
}

std::wstring NormalizePath(std::wstring_view path)
{
    // Windows would stop reading at a zero, and so resolve a folder above the one that the caller means.
    if (path.empty() || path.find(L'\0') != path.npos)
        return {};

    std::wstring full = Resolve(std::wstring(path)).value_or(std::wstring());
    full.resize(std::max(TrimRight(full, kPathSeparators).size(), RootLength(full)));
    return full;
}

bool IsSamePath(std::wstring_view left, std::wstring_view right)
{
    const std::wstring normal = NormalizePath(left);
    return !normal.empty() && EqualsNoCase(normal, NormalizePath(right));
}

bool IsInsideFolder(std::wstring_view path, std::wstring_view folder)
{
    const std::wstring prefix = WithTrailingBackslash(NormalizePath(folder));
    const std::wstring normal = NormalizePath(path);
    return !prefix.empty() && normal.size() > prefix.size() && StartsWithNoCase(normal, prefix);
}

bool IsSameOrInsideFolder(std::wstring_view path, std::wstring_view folder)
{
    return IsSamePath(path, folder) || IsInsideFolder(path, folder);
}

std::wstring ToVerbatim(std::wstring_view path)
{
    if (path.starts_with(kSharePrefix))
        return std::wstring(kVerbatimSharePrefix) + std::wstring(path.substr(kSharePrefix.size()));
    return std::wstring(kVerbatimPrefix) + std::wstring(path);
}

std::wstring FromVerbatim(std::wstring_view path)
{
    if (path.starts_with(kVerbatimSharePrefix))
        return std::wstring(kSharePrefix) + std::wstring(path.substr(kVerbatimSharePrefix.size()));
    if (path.starts_with(kVerbatimPrefix))
        return std::wstring(path.substr(kVerbatimPrefix.size()));
    return std::wstring(path);
}

} // namespace qel

#include "foundation/files/final_path.h"

#include "foundation/files/file_identity.h"
#include "foundation/files/file_system.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/text/path.h"
#include "foundation/text/system_text.h"

namespace qel {

std::optional<std::wstring> GetFinalPath(HANDLE handle)
{
    const std::optional<std::wstring> final_path = ReadSystemText([&](wchar_t* buffer, DWORD capacity) {
        return GetFinalPathNameByHandleW(handle, buffer, capacity, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    if (!final_path)
        return std::nullopt;

    std::wstring path = NormalizePath(FromVerbatim(*final_path));
    return IsAbsolutePath(path) ? std::optional(std::move(path)) : std::nullopt;
}

std::optional<std::wstring> ResolvePath(std::wstring_view given)
{
    if (!IsAbsolutePath(given))
        return std::nullopt;

    // The names that don't exist yet can't lead anywhere else, and ".." is gone from them.
    std::wstring existing = NormalizePath(given);
    std::wstring rest;
    while (!PathExists(existing))
    {
        const std::wstring parent = GetParentFolder(existing);
        if (parent.empty() || parent.size() >= existing.size())
            return std::nullopt;
        rest = rest.empty() ? GetFileName(existing) : JoinPath(GetFileName(existing), rest);
        existing = parent;
    }

    const UniqueHandle opened = OpenForAttributes(existing);
    std::optional<std::wstring> resolved = opened ? GetFinalPath(opened.Get()) : std::nullopt;
    if (resolved && !rest.empty())
        resolved = JoinPath(*resolved, rest);
    return resolved;
}

std::optional<std::wstring> FindLinkTarget(const std::wstring& path, const std::optional<std::wstring>& folder)
{
    const UniqueHandle opened = OpenForAttributes(path);
    const std::optional<std::wstring> final_path = opened ? GetFinalPath(opened.Get()) : std::nullopt;
    if (!final_path)
        return std::nullopt;

    // The folders on the way may be links themselves, as where a player moved one: only the last element counts.
    const std::wstring plain = NormalizePath(FromVerbatim(path));
    const std::wstring itself = folder ? JoinPath(*folder, GetFileName(plain)) : plain;
    if (FileNameKey(*final_path) == FileNameKey(itself))
        return std::nullopt;
    return final_path;
}

} // namespace qel

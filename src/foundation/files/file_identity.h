#pragma once

#include "foundation/base/unique.h"

#include <optional>
#include <string>

namespace qel {

/// The same under each name of a file or folder: short ones, links, and shares that lead back to this machine.
struct FileIdentity
{
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;

    bool operator==(const FileIdentity&) const = default;
};

/// A handle to a file or folder that is good for asking about it, and stands in nobody's way.
UniqueHandle OpenForAttributes(const std::wstring& path);

/// Empty when it can't be opened, or its file system doesn't number its files.
std::optional<FileIdentity> IdentifyFile(const std::wstring& path);
/// The same for a file that is open.
std::optional<FileIdentity> IdentifyOpenFile(HANDLE file);

/// Whether both paths lead to one file. Where files have no identity, whether they are spelt alike.
bool IsSameFile(const std::wstring& first, const std::wstring& second);

} // namespace qel

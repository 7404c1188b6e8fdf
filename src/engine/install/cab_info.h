#pragma once

#include "engine/lists/file_list.h"
#include "foundation/files/file.h"

namespace qel {

// The cab-info list names the parts of a package, cabinets or not. It is a file of its own on a server, and a range of
// bytes in a setup program.

/// The text in `length` bytes from `offset`, which is in the ANSI code page; a length of 0 means the whole file, so
/// only with an offset of 0.
/// Empty, with the last error set, when the range isn't all in the file or is too long for a list.
std::optional<std::wstring> ReadEmbeddedText(File& file, uint64_t offset, uint64_t length);

/// The name, checksum and size of each part. A line that runs short, has an unsafe name, or names the file of an
/// earlier line (as Windows compares names) spoils all of the list.
std::optional<std::vector<FileRecord>> ParseCabInfo(std::wstring_view text, FileListFault& fault);

/// Reads such a list as a step of the job: a failure is logged and becomes the job's error.
std::optional<std::vector<FileRecord>> ReadCabInfo(const std::wstring& path, uint64_t offset = 0, uint64_t length = 0);

/// Whether the parts are cabinets, as the first one's name says. Otherwise they are those of a zip archive.
bool ListsCabinets(const std::vector<FileRecord>& parts);

} // namespace qel

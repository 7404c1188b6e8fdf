#pragma once

#include "foundation/codec/checksum.h"
#include "foundation/files/file.h"

namespace qel {

// 0 is the Adler-32 of any run of zeros, so it can't stand for "unreadable": that is an empty optional.

/// The Adler-32 of `length` bytes from `offset`; a length of 0, or one that runs past the end, means "to the end".
/// Empty when the file can't be read or ends before `offset`. Leaves the position at the start of the file.
std::optional<uint32_t> GetHandleAdler32(File& file, uint64_t offset = 0, uint64_t length = 0);
std::optional<uint32_t> GetFileAdler32(const std::wstring& path, uint64_t offset = 0, uint64_t length = 0);

/// The CRC-32 of such a range.
std::optional<uint32_t> GetFileCrc32(const std::wstring& path, uint64_t offset = 0, uint64_t length = 0);

} // namespace qel

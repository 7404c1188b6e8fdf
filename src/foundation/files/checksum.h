#pragma once

#include "foundation/files/file.h"

namespace qel {

// Published lists start the sum at 0, where zlib would start at 1. So 0 is also the sum of any run of zeros, and can't
// stand for "unreadable".
constexpr uint32_t kChecksumSeed = 0;

/// The launcher's Adler-32 of `bytes`. To go on over further bytes, pass the sum so far.
uint32_t Adler32(ByteView bytes, uint32_t sum = kChecksumSeed);

/// The standard CRC-32, likewise.
uint32_t Crc32(ByteView bytes, uint32_t sum = kChecksumSeed);

/// The Adler-32 of `length` bytes from `offset`; a length of 0, or one that runs past the end, means "to the end".
/// Empty when the file can't be read or ends before `offset`. Leaves the position at the start of the file.
std::optional<uint32_t> GetHandleAdler32(File& file, uint64_t offset = 0, uint64_t length = 0);
std::optional<uint32_t> GetFileAdler32(const std::wstring& path, uint64_t offset = 0, uint64_t length = 0);

/// The CRC-32 of such a range.
std::optional<uint32_t> GetFileCrc32(const std::wstring& path, uint64_t offset = 0, uint64_t length = 0);

} // namespace qel

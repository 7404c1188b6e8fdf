#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/enums.h"
#include "foundation/base/win32.h"

#include <optional>
#include <string>

namespace qel {

// The records of the zip dialect that our packer writes. It is narrow on purpose: fixed version numbers, deflate only,
// no archive comment, and no extra field but a full Zip64 block.

/// Why a zip operation failed, where neither zlib nor Windows has a number for it.
enum class UnzipCode : int32_t
{
    None = 0,
    EndOfList = -100,
    NoFolder = -102,
    BadArchive = -103,
    CrcMismatch = -105,
    OpenFile = -110,
    WriteFile = -112,
    ReadFile = -113,
};

struct UnzipError
{
    /// What the detail of a failed unpack shows: an `UnzipCode`, zlib's own result, or a Windows error that means
    /// "disk full".
    int32_t code = 0;
    std::wstring message;

    /// The part file that was opened last.
    std::wstring opened_file;

    bool Is(UnzipCode failure) const { return code == ToNumber(failure); }

    /// Record a failure. Always false.
    bool Fail(UnzipCode failure, std::wstring text);
    bool FailInflating(int zlib_result, std::wstring text);

    /// A full disk is passed on as Windows reports it, so that the player can be told; any other error as `failure`.
    bool FailWriting(UnzipCode failure, DWORD windows_error, std::wstring text);
};

constexpr size_t kZipEndRecordSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndRecordSize = 56;
constexpr size_t kZipLocalHeaderSize = 30;
constexpr size_t kZipMaxNameLength = 255;

/// The most of a central record that is looked at: its fixed part, the longest name and the Zip64 block.
constexpr size_t kZipCentralRecordLimit = 46 + kZipMaxNameLength + 32;

/// Where the central directory is, by the end record or its Zip64 form.
struct ZipDirectory
{
    uint32_t last_disk = 0;
    uint32_t start_disk = 0;
    uint64_t entry_count = 0;
    uint64_t offset = 0;

    /// A field has overflowed: only the Zip64 end record has the truth.
    bool needs_zip64 = false;
};

struct Zip64Locator
{
    uint32_t end_record_disk = 0;
    uint64_t end_record_offset = 0;
    uint32_t disk_count = 0;
};

/// The fields that an entry's local header repeats from its central record.
struct ZipEntryHeader
{
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressed_size = 0;
    uint32_t uncompressed_size = 0;
    uint16_t name_length = 0;
};

struct ZipEntry
{
    ZipEntryHeader header;

    /// As the archive has it: untrusted.
    std::wstring name;

    /// From the Zip64 block where the 32-bit fields have overflowed.
    uint64_t compressed_size = 0;
    uint64_t uncompressed_size = 0;
    uint64_t local_header_offset = 0;
    uint32_t disk = 0;

    /// Of the whole central record.
    uint32_t record_size = 0;
};

// Each parser is given the bytes from its record's start on, and records in `error` why it gives nothing.

std::optional<ZipDirectory> ParseZipEndRecord(ByteView bytes, UnzipError& error);
std::optional<Zip64Locator> ParseZip64Locator(ByteView bytes, UnzipError& error);
std::optional<ZipDirectory> ParseZip64EndRecord(ByteView bytes, UnzipError& error);
std::optional<ZipEntry> ParseZipCentralRecord(ByteView bytes, UnzipError& error);

/// Compares a local header with the entry's central record. Gives the distance from its start to the entry's data.
std::optional<uint32_t> CheckZipLocalHeader(ByteView bytes, const ZipEntry& entry, UnzipError& error);

} // namespace qel

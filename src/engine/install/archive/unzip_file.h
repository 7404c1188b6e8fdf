#pragma once

#include "engine/install/archive/package_part.h"
#include "engine/install/archive/zip_records.h"
#include "foundation/codec/compression.h"
#include "foundation/files/file.h"

#include <memory>

namespace qel {

enum class ZipLayout
{
    /// Each part is a file. The last one ends with the archive; the first may begin with a setup program.
    Files,

    /// All parts lie inside the last part's file, which may go on behind them.
    Embedded,
};

/// An open zip archive, which walks its entries and decodes one at a time.
/// Whatever fails says why in the error record that the archive was opened with.
class UnzipFile
{
public:
    /// `parts` are in disk order, and not empty. `error` must outlive the archive. Null on failure.
    static std::unique_ptr<UnzipFile> OpenUnZip(UnzipError& error, std::vector<PackagePart> parts, ZipLayout layout);

    UnzipFile(UnzipError& error, std::vector<PackagePart> parts, ZipLayout layout);

    bool SetUnzipFirstFile();

    /// False with `UnzipCode::EndOfList` after the last entry.
    bool SetUnzipNextFile();

    /// Walks to the end, or to the first damaged record, and adds up the unpacked sizes.
    uint64_t GetUnzipTotalSize();

    /// Null before the walk has begun.
    const ZipEntry* CurrentEntry() const { return entry_ ? &*entry_ : nullptr; }

    bool OpenCurrentUnzipFile();

    /// Decodes the next bytes of the open entry into `buffer`. Gives their number, which is 0 at the entry's end.
    std::optional<size_t> ReadCurrentUnzipFile(std::span<uint8_t> buffer);

    /// False when the entry was read to its end and doesn't match its CRC-32.
    bool CloseCurrentUnzipFile();

    /// Of the bytes decoded since an entry was last opened.
    uint32_t RunningCrc() const { return running_crc_; }

private:
    /// An open part. Positions count from the first byte that is the archive's.
    struct Disk
    {
        File file;
        uint32_t number = 0;
        uint64_t base = 0;
        uint64_t size = 0;
    };

    /// Why a part is opened, which a failure to open it names.
    enum class PartUse
    {
        DirectoryStart,
        Zip64EndRecord,
        DirectoryGoesOn,
        EntryStart,
        EntryGoesOn,
    };

    /// What is read, which a failed or short read names.
    enum class ReadOf
    {
        Record,
        EntryData,
    };

    const std::wstring& ArchivePath() const { return parts_.back().path; }
    bool ReadDirectoryLocation();
    bool ReadZip64DirectoryLocation(Disk& tail);
    bool OpenUnzipDisk(Disk& disk, uint32_t number, PartUse use);
    std::wstring DescribeOpenFailure(PartUse use, DWORD error, const std::wstring& path, uint32_t number) const;
    std::optional<ByteView> ReadUpTo(Disk& disk, uint64_t position, std::span<uint8_t> buffer, ReadOf what);
    bool ReadCentralRecord(uint32_t disk, uint64_t position, uint64_t index, PartUse use);
    std::optional<ByteView> ReadCentralBytes(uint64_t position);
    bool RefillInput();
    bool Inflate(std::span<uint8_t> output);

    UnzipError& error_;
    const std::vector<PackagePart> parts_;
    const ZipLayout layout_;
    ZipDirectory directory_;

    /// A block of the part that holds the central records, which lie one after another and are read many at a time.
    struct DirectoryBlock
    {
        Bytes bytes = Bytes(kFileBlockSize);
        std::optional<uint32_t> disk;
        uint64_t position = 0;
        size_t size = 0;
    };

    Disk central_disk_;
    DirectoryBlock directory_block_;
    uint64_t central_position_ = 0;
    uint64_t entry_index_ = 0;
    std::optional<ZipEntry> entry_;

    Disk data_disk_;
    uint64_t data_position_ = 0;
    uint64_t compressed_left_ = 0;
    uint64_t uncompressed_left_ = 0;
    uint32_t running_crc_ = 0;

    /// Set while an entry is open.
    std::optional<uint32_t> expected_crc_;

    Inflater inflater_{DeflateFormat::Raw, 0};
    Bytes read_buffer_ = Bytes(kFileBlockSize);
    ByteView pending_input_;
};

} // namespace qel

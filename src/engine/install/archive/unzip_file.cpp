/*
 * Reads a zip archive that may be spread over several parts. OpenUnZip finds the central directory
 * through the end record, or through the Zip64 records; SetUnzipFirstFile and SetUnzipNextFile
 * then walk its records, and OpenCurrentUnzipFile, ReadCurrentUnzipFile and CloseCurrentUnzipFile
 * unpack the current entry. The walk and the data each keep a disk of their own, so unpacking
 * doesn't disturb the walk. Parts are opened by OpenUnzipDisk and read through ReadUpTo, and
 * failures are recorded in `error_`.
 */
#include "engine/install/archive/unzip_file.h"

#include "foundation/codec/checksum.h"
#include "foundation/files/file_system.h"
#include "foundation/text/format.h"

#include <algorithm>
#include <array>

namespace qel {
namespace {

constexpr wchar_t kWrongParameter[] = L"Parameter is wrong";

/// `size`, or less when fewer bytes are `left`.
size_t AtMost(size_t size, uint64_t left)
{
    return static_cast<size_t>(std::min<uint64_t>(size, left));
}

} // namespace

std::unique_ptr<UnzipFile> UnzipFile::OpenUnZip(UnzipError& error, std::vector<PackagePart> parts, ZipLayout layout)
{
    auto archive = std::make_unique<UnzipFile>(error, std::move(parts), layout);
    return archive->ReadDirectoryLocation() ? std::move(archive) : nullptr;
}

UnzipFile::UnzipFile(UnzipError& error, std::vector<PackagePart> parts, ZipLayout layout)
    : error_(error), parts_(std::move(parts)), layout_(layout)
{
}

bool UnzipFile::ReadDirectoryLocation()
{
    if (parts_.empty())
        return error_.Fail(UnzipCode::BadArchive, kWrongParameter);

    Disk tail{.file = File::Open(ArchivePath(), File::Mode::Read)};
    if (!tail.file)
    {
        const DWORD reason = GetLastError();
        return error_.Fail(UnzipCode::OpenFile,
                           Format(L"CreateFile Error(%d) at OpenUnZip : %s is %s", reason, ArchivePath(),
                                  FileExists(ArchivePath()) ? L"exist." : L"not exist."));
    }

    const PackagePart& last = parts_.back();
    // `tail` isn't given a base, so its size counts from the start of the file: an embedded part
    // of 500 bytes at offset 1000 ends at 1500, and bytes behind that don't count.
    tail.size = layout_ == ZipLayout::Embedded ? last.data_offset + last.size : tail.file.Size().value_or(0);
    if (tail.size <= kZipEndRecordSize)
        return error_.Fail(UnzipCode::BadArchive, Format(L".zip size is Invalid : %u", tail.size));

    // The end record is never searched for: with no archive comment, it is the last thing there is.
    std::array<uint8_t, kZipEndRecordSize> buffer;
    const auto bytes = ReadUpTo(tail, tail.size - kZipEndRecordSize, buffer, ReadOf::Record);
    const auto directory = bytes ? ParseZipEndRecord(*bytes, error_) : std::nullopt;
    if (!directory)
        return false;

    directory_ = *directory;
    if (directory_.needs_zip64 && !ReadZip64DirectoryLocation(tail))
        return false;
    return OpenUnzipDisk(central_disk_, directory_.start_disk, PartUse::DirectoryStart);
}

bool UnzipFile::ReadZip64DirectoryLocation(Disk& tail)
{
    std::array<uint8_t, kZip64EndRecordSize> buffer;
    auto bytes = ReadUpTo(tail, tail.size - kZipEndRecordSize - kZip64LocatorSize, buffer, ReadOf::Record);
    const auto locator = bytes ? ParseZip64Locator(*bytes, error_) : std::nullopt;
    if (!locator)
        return false;

    // OpenUnzipDisk checks numbers against `last_disk`, so the locator's count has to be in place
    // first. A count of 3 makes 2 the last disk, and a count of 0 is taken as 1.
    directory_.last_disk = std::max(locator->disk_count, 1u) - 1;
    Disk disk;
    if (!OpenUnzipDisk(disk, locator->end_record_disk, PartUse::Zip64EndRecord))
        return false;

    bytes = ReadUpTo(disk, locator->end_record_offset, buffer, ReadOf::Record);
    const auto directory = bytes ? ParseZip64EndRecord(*bytes, error_) : std::nullopt;
    if (directory)
        directory_ = *directory;
    return directory.has_value();
}

bool UnzipFile::OpenUnzipDisk(Disk& disk, uint32_t number, PartUse use)
{
    // Reading on within the same part needs no reopening. A failure further down leaves `disk` as
    // it was, since it is assigned only at the end.
    if (disk.file && disk.number == number)
        return true;
    // Indexing `parts_` needs both tests: the number must lie within the archive, and the archive
    // within the parts given.
    if (number > directory_.last_disk || directory_.last_disk >= parts_.size())
    {
        return error_.Fail(UnzipCode::BadArchive, Format(L"Disk Number is wrong : %u of %u, with %u parts", number,
                                                         directory_.last_disk, parts_.size()));
    }

    const bool embedded = layout_ == ZipLayout::Embedded;
    const bool is_last = number == directory_.last_disk;
    const PackagePart& part = parts_[number];
    const std::wstring& path = embedded || is_last ? ArchivePath() : part.path;
    error_.opened_file = path;

    File file = File::Open(path, File::Mode::Read);
    const std::optional<uint64_t> file_size = file.Size();
    if (!file_size)
        return error_.Fail(UnzipCode::OpenFile, DescribeOpenFailure(use, GetLastError(), path, number));

    // A setup program may have been signed after packing, which leaves bytes behind the part that it carries.
    uint64_t size = *file_size - std::min(*file_size, part.data_offset);
    // With 5000 bytes in the file and `data_offset` 1000, 4000 remain; a part `size` of 3500 cuts
    // off the 500 behind it. An offset past the end of the file gives 0, not a wrapped
    // subtraction.
    if (embedded || (part.data_offset != 0 && !is_last))
        size = std::min(size, part.size);
    disk = {std::move(file), number, part.data_offset, size};
    return true;
}

std::wstring UnzipFile::DescribeOpenFailure(PartUse use, DWORD error, const std::wstring& path, uint32_t number) const
{
    switch (use)
    {
    case PartUse::DirectoryStart:
        return Format(L"CreateFile Error(%d) : %s, DiskNumber : %d", error, ArchivePath(), number);
    case PartUse::DirectoryGoesOn:
        return Format(L"CreateFile is Error(%s%d) : %d", ArchivePath(), number, error);
    case PartUse::EntryGoesOn:
        return Format(L"CreateFile is Error(%d) : %s / FileDataDiskNum : %d", error, ArchivePath(), number);
    case PartUse::EntryStart:
        if (layout_ == ZipLayout::Embedded)
            return Format(L"CreateFile Error(%d) : %s", error, ArchivePath());
        break;
    case PartUse::Zip64EndRecord:
        break;
    }
    return Format(L"CreateFile Error(%d) : %s, %s", error, ArchivePath(), path);
}

std::optional<ByteView> UnzipFile::ReadUpTo(Disk& disk, uint64_t position, std::span<uint8_t> buffer, ReadOf what)
{
    // Cuts the request at the end of the part: 30 bytes wanted at position 90 of 100 give 10, so
    // callers must expect a short view of their buffer. A position at or past the end fails with
    // ERROR_HANDLE_EOF.
    buffer = buffer.first(AtMost(buffer.size(), disk.size - std::min(disk.size, position)));
    const bool is_there = !buffer.empty();
    if (!is_there)
        SetLastError(ERROR_HANDLE_EOF);
    else if (disk.file.ReadAt(disk.base + position, buffer))
        return buffer;

    const wchar_t* format = L"ReadFile is Error : %d";
    if (what == ReadOf::EntryData)
        format = is_there ? L"ReadFile Error (%d)" : L"ReadFile is Error(%d)";
    error_.Fail(UnzipCode::ReadFile, Format(format, GetLastError()));
    return std::nullopt;
}

bool UnzipFile::ReadCentralRecord(uint32_t disk, uint64_t position, uint64_t index, PartUse use)
{
    if (!OpenUnzipDisk(central_disk_, disk, use))
        return false;

    const auto bytes = ReadCentralBytes(position);
    auto entry = bytes ? ParseZipCentralRecord(*bytes, error_) : std::nullopt;
    if (!entry)
        return false;

    // The entry, its position and its index change together, and only after the record has parsed,
    // so SetUnzipNextFile can rely on them matching.
    entry_ = std::move(entry);
    central_position_ = position;
    entry_index_ = index;
    return true;
}

/// The bytes from `position` of the central part that a record there may take.
std::optional<ByteView> UnzipFile::ReadCentralBytes(uint64_t position)
{
    DirectoryBlock& block = directory_block_;
    const uint64_t end = std::min(position + kZipCentralRecordLimit, central_disk_.size);
    // The held block is reused only if it covers the whole range that a record could take, cut at
    // the end of the part; otherwise it is filled again from `position`.
    const bool is_held = block.disk == central_disk_.number && position >= block.position && position < end &&
                         end <= block.position + block.size;
    if (!is_held)
    {
        // The read overwrites `block.bytes`, so the block is disowned first; a failed read then
        // can't leave it looking valid.
        block.disk.reset();
        const auto bytes = ReadUpTo(central_disk_, position, block.bytes, ReadOf::Record);
        if (!bytes)
            return std::nullopt;
        block.disk = central_disk_.number;
        block.position = position;
        block.size = bytes->size();
    }
    return ByteView(block.bytes)
        .subspan(static_cast<size_t>(position - block.position), static_cast<size_t>(end - position));
}

bool UnzipFile::SetUnzipFirstFile()
{
    return ReadCentralRecord(directory_.start_disk, directory_.offset, 0, PartUse::DirectoryStart);
}

bool UnzipFile::SetUnzipNextFile()
{
    if (!entry_)
        return error_.Fail(UnzipCode::BadArchive, kWrongParameter);
    if (entry_index_ + 1 == directory_.entry_count)
        return error_.Fail(UnzipCode::EndOfList, L"End of List of File at SetUnzipNextFile");

    const uint64_t position = central_position_ + entry_->record_size;
    // A record that ends exactly with its part is followed by one at the start of the next:
    // position 900 plus a size of 100 in a part of 1000 leads to offset 0 of the next disk.
    const bool goes_on = position == central_disk_.size;
    return ReadCentralRecord(central_disk_.number + (goes_on ? 1 : 0), goes_on ? 0 : position, entry_index_ + 1,
                             PartUse::DirectoryGoesOn);
}

uint64_t UnzipFile::GetUnzipTotalSize()
{
    uint64_t total = 0;
    // This moves the current entry, so call SetUnzipFirstFile again before unpacking. The loop
    // ends on EndOfList and on an error alike, and the sum covers the records read until then.
    for (bool more = SetUnzipFirstFile(); more; more = SetUnzipNextFile())
        total += entry_->uncompressed_size;
    return total;
}

bool UnzipFile::OpenCurrentUnzipFile()
{
    if (!entry_)
        return error_.Fail(UnzipCode::BadArchive, kWrongParameter);
    // Closing may fail on the previous entry's CRC. CloseCurrentUnzipFile has by then forgotten
    // that entry, so a second call gets past it.
    if (!CloseCurrentUnzipFile() || !OpenUnzipDisk(data_disk_, entry_->disk, PartUse::EntryStart))
        return false;

    std::array<uint8_t, kZipLocalHeaderSize> buffer;
    const auto bytes = ReadUpTo(data_disk_, entry_->local_header_offset, buffer, ReadOf::Record);
    const auto header_size = bytes ? CheckZipLocalHeader(*bytes, *entry_, error_) : std::nullopt;
    if (!header_size)
        return false;

    inflater_.Reset(entry_->uncompressed_size);
    if (inflater_.Status() == InflateStatus::Unready)
        return error_.FailInflating(inflater_.ZlibError(), L"Inflater can't start : " + entry_->name);

    pending_input_ = {};
    data_position_ = entry_->local_header_offset + *header_size;
    compressed_left_ = entry_->compressed_size;
    uncompressed_left_ = entry_->uncompressed_size;
    running_crc_ = 0;
    // `expected_crc_` doubles as the mark of an open entry, so it is set last, once nothing can
    // fail any more.
    expected_crc_ = entry_->header.crc;
    return true;
}

bool UnzipFile::RefillInput()
{
    // A loop, because a part may hold no bytes at all. With 1000 compressed bytes due and 300 left
    // on this disk, one call gives at most those 300, and the rest is read from the following
    // part.
    while (data_position_ == data_disk_.size && data_disk_.number < directory_.last_disk)
    {
        if (!OpenUnzipDisk(data_disk_, data_disk_.number + 1, PartUse::EntryGoesOn))
            return false;
        data_position_ = 0;
    }

    const std::span buffer(read_buffer_.data(), AtMost(read_buffer_.size(), compressed_left_));
    const auto bytes = ReadUpTo(data_disk_, data_position_, buffer, ReadOf::EntryData);
    if (!bytes)
        return false;

    data_position_ += bytes->size();
    compressed_left_ -= bytes->size();
    pending_input_ = *bytes;
    return true;
}

/// Fills all of `output`, which the entry is said to have enough bytes for.
bool UnzipFile::Inflate(std::span<uint8_t> output)
{
    while (!output.empty())
    {
        if (pending_input_.empty() && compressed_left_ != 0 && !RefillInput())
            return false;

        output = output.subspan(inflater_.Step(pending_input_, output));
        if (inflater_.Status() == InflateStatus::Corrupt)
            return error_.FailInflating(inflater_.ZlibError(), L"Entry data is corrupt : " + entry_->name);
        if (inflater_.Status() == InflateStatus::TooLarge)
            return error_.Fail(UnzipCode::BadArchive, L"Entry data is too long : " + entry_->name);

        // An ended stream matters only while `output` still wants bytes; without this test the
        // loop would never leave an entry that is cut short.
        const bool has_ended = inflater_.Finished() || (pending_input_.empty() && compressed_left_ == 0);
        if (has_ended && !output.empty())
            return error_.Fail(UnzipCode::BadArchive, L"Entry data ends early : " + entry_->name);
    }
    return true;
}

std::optional<size_t> UnzipFile::ReadCurrentUnzipFile(std::span<uint8_t> buffer)
{
    if (!expected_crc_ || buffer.empty())
    {
        error_.Fail(UnzipCode::BadArchive, kWrongParameter);
        return std::nullopt;
    }

    // At the end of the entry the buffer shrinks to nothing and the result is 0, which is how a
    // caller sees the end.
    buffer = buffer.first(AtMost(buffer.size(), uncompressed_left_));
    if (!Inflate(buffer))
        return std::nullopt;

    running_crc_ = Crc32(buffer, running_crc_);
    uncompressed_left_ -= buffer.size();
    return buffer.size();
}

bool UnzipFile::CloseCurrentUnzipFile()
{
    const std::optional<uint32_t> expected = std::exchange(expected_crc_, std::nullopt);
    // An entry read only in part can't be judged, so with 200 of 1000 bytes unread it closes
    // without a CRC check. Closing when none is open succeeds too.
    if (!expected || uncompressed_left_ != 0 || running_crc_ == *expected)
        return true;

    return error_.Fail(UnzipCode::CrcMismatch, Format(L"CRC is wrong : %u(local), %u(fileHeader) - %s / %s",
                                                      running_crc_, *expected, ArchivePath(), error_.opened_file));
}

} // namespace qel

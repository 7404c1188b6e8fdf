#include "engine/install/archive/zip_records.h"

#include "engine/job/job_error.h"
#include "foundation/base/byte_reader.h"
#include "foundation/base/win32.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"

namespace qel {
namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralRecordSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;

constexpr uint16_t kVersionMadeBy = 10;
constexpr uint16_t kVersionNeeded = 45;
constexpr uint16_t kUtf8NameFlag = 0x800;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kZip64BlockId = 1;
constexpr uint16_t kZip64BlockSize = 28;

/// Reads a record's fields, and keeps the first thing that is wrong with it.
class RecordReader
{
public:
    RecordReader(ByteView bytes, UnzipError& error) : reader_(bytes), error_(error) {}

    uint16_t U16() { return reader_.LittleEndian<uint16_t>(); }
    uint32_t U32() { return reader_.LittleEndian<uint32_t>(); }
    uint64_t U64() { return reader_.LittleEndian<uint64_t>(); }
    /// `size` bytes. When the record ends inside them, `complaint` is formatted with the error.
    ByteView Take(size_t size, std::wstring_view complaint)
    {
        const bool was_whole = reader_.Ok();
        const ByteView bytes = reader_.Take(size);
        if (was_whole && !reader_.Ok())
            Report(UnzipCode::ReadFile, Format(complaint, ERROR_HANDLE_EOF));
        return bytes;
    }
    size_t Position() const { return reader_.Position(); }

    template <typename T>
    void Skip()
    {
        reader_.Skip(sizeof(T));
    }

    /// The next field must hold `expected`. `complaint` is formatted with what it holds, then with `expected`.
    template <typename T>
    void Expect(T expected, std::wstring_view complaint)
    {
        const T found = reader_.LittleEndian<T>();
        if (found != expected)
            Refuse(Format(complaint, found, expected));
    }

    void Refuse(std::wstring message)
    {
        if (!reader_.Ok())
            return;
        Report(UnzipCode::BadArchive, std::move(message));
        reader_.Fail();
    }

    /// `record`, if all of it was there and in order.
    template <typename Record>
    std::optional<Record> Finish(Record record)
    {
        if (reader_.Ok())
            return record;
        if (!reported_)
            error_.Fail(UnzipCode::ReadFile, Format(L"ReadFile is Error : %d", ERROR_HANDLE_EOF));
        return std::nullopt;
    }

private:
    void Report(UnzipCode code, std::wstring message)
    {
        error_.Fail(code, std::move(message));
        reported_ = true;
    }

    ByteReader reader_;
    UnzipError& error_;
    bool reported_ = false;
};

ZipEntryHeader ReadEntryHeader(RecordReader& reader)
{
    return {.flags = reader.U16(),
            .method = reader.U16(),
            .time = reader.U16(),
            .date = reader.U16(),
            .crc = reader.U32(),
            .compressed_size = reader.U32(),
            .uncompressed_size = reader.U32(),
            .name_length = reader.U16()};
}

void ReadZip64Block(RecordReader& reader, ZipEntry& entry)
{
    reader.Expect(kZip64BlockId, L"Extra Field ID is wrong : %d");
    reader.Expect(kZip64BlockSize, L"Extra Field Size is wrong : %d");
    for (uint64_t* field : {&entry.uncompressed_size, &entry.compressed_size, &entry.local_header_offset})
    {
        const uint64_t wide = reader.U64();
        if (*field == UINT32_MAX)
            *field = wide;
    }
    reader.Skip<uint32_t>(); // The disk number again.
}

} // namespace

bool UnzipError::Fail(UnzipCode failure, std::wstring text)
{
    code = ToNumber(failure);
    message = std::move(text);
    return false;
}

bool UnzipError::FailInflating(int zlib_result, std::wstring text)
{
    code = zlib_result;
    message = std::move(text);
    return false;
}

bool UnzipError::FailWriting(UnzipCode failure, DWORD windows_error, std::wstring text)
{
    code = IsDiskFullError(windows_error) ? static_cast<int32_t>(windows_error) : ToNumber(failure);
    message = std::move(text);
    return false;
}

std::optional<ZipDirectory> ParseZipEndRecord(ByteView bytes, UnzipError& error)
{
    RecordReader reader(bytes, error);
    reader.Expect(kEndRecordSignature, L"End Record Signature is wrong : %x");

    ZipDirectory directory{.last_disk = reader.U16(), .start_disk = reader.U16()};
    reader.Skip<uint16_t>(); // The entries on this disk.
    directory.entry_count = reader.U16();
    const uint32_t size = reader.U32();
    directory.offset = reader.U32();
    directory.needs_zip64 = directory.last_disk == UINT16_MAX || directory.entry_count == UINT16_MAX ||
                            size == UINT32_MAX || directory.offset == UINT32_MAX;
    return reader.Finish(directory);
}

std::optional<Zip64Locator> ParseZip64Locator(ByteView bytes, UnzipError& error)
{
    RecordReader reader(bytes, error);
    reader.Expect(kZip64LocatorSignature, L"End Locator64 Signature is wrong : %x");
    return reader.Finish(
        Zip64Locator{.end_record_disk = reader.U32(), .end_record_offset = reader.U64(), .disk_count = reader.U32()});
}

std::optional<ZipDirectory> ParseZip64EndRecord(ByteView bytes, UnzipError& error)
{
    RecordReader reader(bytes, error);
    reader.Expect(kZip64EndRecordSignature, L"End Record64 Signature is wrong : %x");
    reader.Skip<uint64_t>(); // The size of this record.
    reader.Expect(kVersionMadeBy, L"Made Version is wrong : %d");
    reader.Expect(kVersionNeeded, L"Needed version is wrong : %d");

    ZipDirectory directory{.last_disk = reader.U32(), .start_disk = reader.U32()};
    reader.Skip<uint64_t>(); // The entries on this disk.
    directory.entry_count = reader.U64();
    reader.Skip<uint64_t>(); // The size of the directory.
    directory.offset = reader.U64();
    return reader.Finish(directory);
}

std::optional<ZipEntry> ParseZipCentralRecord(ByteView bytes, UnzipError& error)
{
    RecordReader reader(bytes, error);
    reader.Expect(kCentralRecordSignature, L"Central File Header Signature is wrong : %x");
    reader.Expect(kVersionMadeBy, L"Made version is wrong : %x");
    reader.Expect(kVersionNeeded, L"Needed version is wrong : %x");

    ZipEntry entry;
    entry.header = ReadEntryHeader(reader);
    entry.compressed_size = entry.header.compressed_size;
    entry.uncompressed_size = entry.header.uncompressed_size;
    const uint16_t extra_length = reader.U16();
    const uint16_t comment_length = reader.U16();
    entry.disk = reader.U16();
    reader.Skip<uint16_t>(); // Internal attributes.
    reader.Skip<uint32_t>(); // External attributes.
    entry.local_header_offset = reader.U32();
    entry.record_size =
        static_cast<uint32_t>(reader.Position()) + entry.header.name_length + extra_length + comment_length;

    if (entry.header.method == kMethodStored)
        reader.Refuse(Format(L"Compress Method is wrong : %d", entry.header.method));
    if (entry.header.name_length > kZipMaxNameLength)
        reader.Refuse(Format(L"File Name Length is wrong : %d", entry.header.name_length));

    const unsigned code_page = entry.header.flags & kUtf8NameFlag ? CP_UTF8 : CP_ACP;
    entry.name = FromCodePage(AsText(reader.Take(entry.header.name_length, L"ReadFile Error(%d)")), code_page);
    if (extra_length != 0)
        ReadZip64Block(reader, entry);
    return reader.Finish(std::move(entry));
}

std::optional<uint32_t> CheckZipLocalHeader(ByteView bytes, const ZipEntry& entry, UnzipError& error)
{
    const ZipEntryHeader& central = entry.header;
    RecordReader reader(bytes, error);
    reader.Expect(kLocalHeaderSignature, L"Local File Header Signature is wrong : %x");
    reader.Expect(kVersionNeeded, L"Needed version is wrong : %d");
    reader.Expect(central.flags, L"General Flag is wrong : %d(diff), %d");
    reader.Expect(central.method, L"Compress Method is wrong : %d(diff), %d");
    reader.Expect(central.time, L"Last Modify File Time is wrong : %d(diff), %d");
    reader.Expect(central.date, L"Last Modify File Date is wrong : %d(diff), %d");
    reader.Expect(central.crc, L"CRC is wrong : %u(diff), %u");
    reader.Expect(central.compressed_size, L"Compressed Size is wrong : %d(diff), %d");
    reader.Expect(central.uncompressed_size, L"Uncompressed Size is wrong : %d(diff), %d");
    reader.Expect(central.name_length, L"File Name Length is wrong : %d(diff), %d");

    const uint16_t extra_length = reader.U16();
    return reader.Finish(static_cast<uint32_t>(kZipLocalHeaderSize + central.name_length + extra_length));
}

} // namespace qel

#include "ui/core/picture.h"

#include "foundation/base/byte_reader.h"
#include "foundation/codec/checksum.h"
#include "ui/core/gdiplus.h"

#include <cstdlib>

namespace qel {
namespace {

constexpr GUID kTimeDimension{0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
constexpr Milliseconds kGifDelayUnit = 10ms;
constexpr Milliseconds kDefaultFrameTime = 100ms;

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";
constexpr std::string_view kPngEnd = "IEND";
constexpr size_t kPngTypeSize = 4;
constexpr std::string_view kBmpSignature = "BM";
constexpr std::string_view kJpegSignature = "\xFF\xD8";

/// The stream's bytes. Empty when it can't be read whole.
Bytes ReadWholeStream(IStream& stream)
{
    STATSTG status{};
    if (FAILED(stream.Stat(&status, STATFLAG_NONAME)) || status.cbSize.QuadPart > ULONG_MAX)
        return {};

    Bytes bytes(static_cast<size_t>(status.cbSize.QuadPart));
    ULONG read = 0;
    stream.Seek({}, STREAM_SEEK_SET, nullptr);
    const HRESULT result = bytes.empty() ? S_OK : stream.Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    stream.Seek({}, STREAM_SEEK_SET, nullptr);
    return SUCCEEDED(result) && read == bytes.size() ? bytes : Bytes();
}

/// Whether a PNG is whole: every chunk lies in the file with its CRC, up to the end chunk. The system's decoder takes a
/// damaged length at its word and reads far past the end of the file.
bool HasWholeChunks(ByteView png)
{
    ByteReader reader(png);
    reader.Skip(kPngSignature.size());
    while (reader.Remaining() > 0)
    {
        const auto length = reader.BigEndian<uint32_t>();
        const ByteView chunk = reader.Take(uint64_t{kPngTypeSize} + length);
        const auto crc = reader.BigEndian<uint32_t>();
        if (!reader.Ok() || Crc32(chunk) != crc)
            return false;
        if (AsText(chunk.first(kPngTypeSize)) == kPngEnd)
            return true;
    }
    return false;
}

/// Whether a BMP's pixels lie in the file, as far as its headers say where they are and how many there are.
/// The system's decoder trusts both.
bool HasWholePixels(ByteView bmp)
{
    constexpr size_t kFileHeaderSize = 14;
    constexpr uint32_t kCoreHeaderSize = 12;
    constexpr size_t kPixelsOffsetPlace = 10;
    constexpr uint32_t kUncompressed = 0;
    constexpr uint32_t kBitFields = 3;

    ByteReader reader(bmp);
    reader.Seek(kPixelsOffsetPlace);
    const auto pixels = reader.LittleEndian<uint32_t>();
    const auto header_size = reader.LittleEndian<uint32_t>();
    if (!reader.Ok() || header_size < kCoreHeaderSize || pixels < kFileHeaderSize + header_size || pixels > bmp.size())
        return false;
    if (header_size == kCoreHeaderSize)
        return true;

    const int64_t width = reader.LittleEndian<int32_t>();
    const int64_t height = reader.LittleEndian<int32_t>();
    reader.Skip(sizeof(uint16_t));
    const auto bits = reader.LittleEndian<uint16_t>();
    const auto compression = reader.LittleEndian<uint32_t>();
    if (!reader.Ok() || (compression != kUncompressed && compression != kBitFields))
        return reader.Ok();

    // Each row of pixels is padded to whole 32-bit words.
    constexpr int64_t kRowAlignmentBits = 32;
    const int64_t row_words = (std::abs(width) * bits + kRowAlignmentBits - 1) / kRowAlignmentBits;
    const int64_t row_size = row_words * static_cast<int64_t>(sizeof(uint32_t));
    const auto room = static_cast<int64_t>(bmp.size() - pixels);
    return row_size == 0 || std::abs(height) <= room / row_size;
}

/// Whether every marker segment of a JPEG lies in the file, up to the end marker. The system's decoder skips a
/// segment that it doesn't read by its length, wherever that takes it.
bool HasWholeSegments(ByteView jpeg)
{
    constexpr uint8_t kMarker = 0xFF;
    constexpr uint8_t kStuffed = 0x00;
    constexpr uint8_t kTemporary = 0x01;
    constexpr uint8_t kFirstRestart = 0xD0;
    constexpr uint8_t kStartOfImage = 0xD8;
    constexpr uint8_t kEndOfImage = 0xD9;
    constexpr uint8_t kStartOfScan = 0xDA;
    constexpr size_t kLengthSize = 2;
    const auto stands_alone = [](uint8_t code) {
        return code == kTemporary || (code >= kFirstRestart && code <= kStartOfImage);
    };

    size_t place = kJpegSignature.size();
    while (place + 1 < jpeg.size() && jpeg[place] == kMarker)
    {
        const uint8_t code = jpeg[place + 1];
        place += code == kMarker ? 1 : 2;
        if (code == kEndOfImage)
            return true;
        if (code == kMarker || stands_alone(code))
            continue;

        const size_t length = jpeg.size() - place < kLengthSize ? 0 : size_t{jpeg[place]} << 8 | jpeg[place + 1];
        if (length < kLengthSize || length > jpeg.size() - place)
            return false;
        place += length;

        // The coded data of a scan runs to the next marker, which is neither a stuffed byte nor a restart.
        while (code == kStartOfScan && place + 1 < jpeg.size() &&
               (jpeg[place] != kMarker || jpeg[place + 1] == kStuffed ||
                (stands_alone(jpeg[place + 1]) && jpeg[place + 1] != kStartOfImage)))
            ++place;
    }
    return false;
}

/// Checks the formats whose decoder reads past the end of a damaged file.
bool CanDecode(ByteView file)
{
    const std::string_view text = AsText(file);
    if (text.starts_with(kPngSignature))
        return HasWholeChunks(file);
    if (text.starts_with(kJpegSignature))
        return HasWholeSegments(file);
    return !text.starts_with(kBmpSignature) || HasWholePixels(file);
}

/// One 32-bit delay for each frame, or fewer.
Bytes ReadFrameDelays(Gdiplus::Image& image)
{
    const UINT size = image.GetPropertyItemSize(PropertyTagFrameDelay);
    if (size < sizeof(Gdiplus::PropertyItem))
        return {};

    Bytes buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (image.GetPropertyItem(PropertyTagFrameDelay, size, item) != Gdiplus::Ok)
        return {};

    const auto* delays = static_cast<const uint8_t*>(item->value);
    return Bytes(delays, delays + item->length);
}

} // namespace

ComPtr<IStream> MakeMemoryStream(ByteView bytes)
{
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put())))
        return {};
    if (!bytes.empty() && FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr)))
        return {};

    stream->Seek({}, STREAM_SEEK_SET, nullptr);
    return stream;
}

Picture::Picture(ComPtr<IStream> stream)
{
    if (!stream || !CanDecode(ReadWholeStream(*stream.Get())))
        return;

    auto image = std::make_shared<Gdiplus::Bitmap>(stream.Get());
    if (image->GetLastStatus() != Gdiplus::Ok)
        return;

    size_ = {ClampCoordinate(image->GetWidth()), ClampCoordinate(image->GetHeight())};
    stream_ = std::move(stream);
    image_ = std::move(image);
}

Gdiplus::Image* Picture::Get() const
{
    return image_.get();
}

std::optional<Argb> Picture::Pixel(Point at) const
{
    Gdiplus::Color color;
    if (!Bounds().Contains(at) || image_->GetPixel(at.x, at.y, &color) != Gdiplus::Ok)
        return std::nullopt;
    return color.GetValue();
}

Picture Picture::Clone() const
{
    // The selected frame is the only state that an image has, so a still one can be shared.
    if (FrameCount() > 1)
    {
        ComPtr<IStream> stream;
        if (SUCCEEDED(stream_->Clone(stream.Put())))
            stream->Seek({}, STREAM_SEEK_SET, nullptr);
        return Picture(std::move(stream));
    }

    Picture clone;
    clone.image_ = image_;
    clone.size_ = size_;
    return clone;
}

UINT Picture::FrameCount() const
{
    GUID dimension{};
    if (!image_ || image_->GetFrameDimensionsList(&dimension, 1) != Gdiplus::Ok)
        return 0;
    return image_->GetFrameCount(&dimension);
}

std::vector<Milliseconds> Picture::FrameTimes() const
{
    if (!image_)
        return {};

    const Bytes delays = ReadFrameDelays(*image_);
    ByteReader reader(delays);
    std::vector<Milliseconds> times(FrameCount());
    for (Milliseconds& time : times)
    {
        const auto delay = reader.LittleEndian<uint32_t>();
        time = delay == 0 ? kDefaultFrameTime : delay * kGifDelayUnit;
    }
    return times;
}

void Picture::SelectFrame(int frame)
{
    if (frame >= 0 && static_cast<UINT>(frame) < FrameCount())
        image_->SelectActiveFrame(&kTimeDimension, static_cast<UINT>(frame));
}

} // namespace qel

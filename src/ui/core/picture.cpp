#include "ui/core/picture.h"

#include "foundation/base/byte_reader.h"
#include "ui/core/gdiplus.h"

namespace qel {
namespace {

constexpr GUID kTimeDimension{0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
constexpr Milliseconds kGifDelayUnit = 10ms;
constexpr Milliseconds kDefaultFrameTime = 100ms;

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
    if (!stream)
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

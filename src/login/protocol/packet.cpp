#include "login/protocol/packet.h"

#include "foundation/serial/smart_stream.h"
#include "login/protocol/frame.h"

namespace qel {

namespace {

class FieldWriter final : public PacketFields
{
public:
    explicit FieldWriter(COSmartStream& stream) : stream_(stream) {}

private:
    void Visit(uint8_t& value) override { stream_.WriteU8(value); }
    void Visit(uint16_t& value) override { stream_.WriteU16(value); }
    void Visit(uint32_t& value) override { stream_.WriteU32(value); }
    void Visit(uint64_t& value) override { stream_.WriteU64(value); }
    void VisitText(std::wstring& text, size_t capacity) override { stream_.WriteString(text, capacity); }

    COSmartStream& stream_;
};

class FieldReader final : public PacketFields
{
public:
    explicit FieldReader(CISmartStream& stream) : stream_(stream) {}

private:
    void Visit(uint8_t& value) override { value = stream_.ReadU8(); }
    void Visit(uint16_t& value) override { value = stream_.ReadU16(); }
    void Visit(uint32_t& value) override { value = stream_.ReadU32(); }
    void Visit(uint64_t& value) override { value = stream_.ReadU64(); }
    void VisitText(std::wstring& text, size_t capacity) override { text = stream_.ReadString(capacity); }

    CISmartStream& stream_;
};

} // namespace

void CUPacket::Encode(COSmartStream& stream)
{
    FieldWriter writer(stream);
    ListFields(writer);
}

bool CUPacket::Decode(CISmartStream& stream)
{
    FieldReader reader(stream);
    ListFields(reader);
    return stream.SignatureMatches();
}

SharedFrame CUPacket::Build()
{
    if (!frame_)
    {
        if (std::optional<Bytes> frame = EncodeFrame(*this))
            frame_ = std::make_shared<const Bytes>(std::move(*frame));
    }
    return frame_;
}

} // namespace qel

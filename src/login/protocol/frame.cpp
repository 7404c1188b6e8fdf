#include "login/protocol/frame.h"

#include "foundation/base/byte_reader.h"
#include "foundation/base/enums.h"
#include "foundation/serial/smart_stream.h"
#include "login/protocol/packet_factory.h"

#include <new>

namespace qel {

std::optional<Bytes> EncodeFrame(CUPacket& packet)
{
    COSmartStream stream;
    packet.Encode(stream);
    if (!stream.Encode({.scramble = true}) || stream.Envelope().size() > kMaxFrameBodySize)
        return std::nullopt;

    Bytes frame;
    AppendBigEndian(frame, static_cast<uint16_t>(stream.Envelope().size()));
    AppendBigEndian(frame, ToNumber(packet.Code()));
    Append(frame, stream.Envelope());
    return frame;
}

size_t ExpectedFrameSize(ByteView start)
{
    if (start.size() < kFrameHeaderSize)
        return kFrameHeaderSize;
    return kFrameHeaderSize + ByteReader(start).BigEndian<uint16_t>();
}

std::unique_ptr<CUPacket> DecodeFrame(ByteView frame)
{
    ByteReader reader(frame);
    const auto body_size = reader.BigEndian<uint16_t>();
    const auto code = PacketCode{reader.BigEndian<uint16_t>()};
    const ByteView body = reader.Take(body_size);
    if (!reader.Ok() || reader.Remaining() != 0)
        return nullptr;

    std::unique_ptr<CUPacket> packet = CUPacketFactory::Create(code);
    if (!packet || body.empty())
        return packet;

    // A text that can't be had ends the connection: left empty, it would pass for what the server sent.
    try
    {
        CISmartStream stream;
        if (!stream.Decode(body) || !packet->Decode(stream))
            return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    return packet;
}

} // namespace qel

#pragma once

#include "login/protocol/packet.h"

namespace qel {

class CUPacketFactory
{
public:
    /// A new packet of the class and version that `code` stands for, ready to decode. Null for an unknown code, or when
    /// there is no memory for it.
    static std::unique_ptr<CUPacket> Create(PacketCode code);
};

} // namespace qel

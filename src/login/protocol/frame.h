#pragma once

#include "login/protocol/packet.h"

#include <optional>

namespace qel {

// A frame is a big-endian body length, a big-endian packet code and one smart-stream envelope.
constexpr size_t kFrameHeaderSize = 4;
constexpr size_t kMaxFrameBodySize = UINT16_MAX;
constexpr size_t kMaxFrameSize = kFrameHeaderSize + kMaxFrameBodySize;

/// Empty when the body would be longer than a header can state.
std::optional<Bytes> EncodeFrame(CUPacket& packet);

/// How long the frame that begins with `start` is, as far as those bytes tell: a header's size until that is whole.
size_t ExpectedFrameSize(ByteView start);

/// The packet in exactly one whole frame; a frame without a body gives a packet with its defaults.
/// Null for a wrong length, an unknown code, a damaged envelope, fields of another shape or too little memory.
std::unique_ptr<CUPacket> DecodeFrame(ByteView frame);

} // namespace qel

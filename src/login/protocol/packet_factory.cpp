#include "login/protocol/packet_factory.h"

#include "login/protocol/packets.h"

#include <algorithm>
#include <new>

namespace qel {

namespace {

// Creators run on the socket threads, where a throw would end the process: a packet that can't be had closes its
// connection instead, as an unknown code does.
template <typename Packet, auto... kArguments>
std::unique_ptr<CUPacket> Make() noexcept
{
    try
    {
        return std::make_unique<Packet>(kArguments...);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

struct Creator
{
    PacketCode code;
    std::unique_ptr<CUPacket> (*make)() noexcept;
};

// A number after the class is the version that the code implies.
constexpr Creator kCreators[] = {
    {PacketCode::SignInV1, Make<CUSignInPacket, 1>},
    {PacketCode::SignInReplyV1, Make<CUSignInReplyPacket, 1>},
    {PacketCode::SignOutV1, Make<CUSignOutPacket, 1>},
    {PacketCode::SignOutReplyV1, Make<CUSignOutReplyPacket, 1>},
    {PacketCode::SignInV2, Make<CUSignInPacket, 2>},
    {PacketCode::SignInV3, Make<CUSignInPacket, 3>},
    {PacketCode::SignInReplyV3, Make<CUSignInReplyPacket, 3>},
    {PacketCode::SecurityLoginCNRequest, Make<CUSecurityLoginCNRequestPacket>},
    {PacketCode::SecurityLoginCNReply, Make<CUSecurityLoginCNReplyPacket>},
    {PacketCode::SignInV4, Make<CUSignInPacket, 4>},
    {PacketCode::UpdateSessionV1, Make<CUUpdateSession2Packet, 1, CUUpdateSession2Packet::kUpdate>},
    {PacketCode::UpdateSessionReply, Make<CUUpdateSessionReplyPacket>},
    {PacketCode::SessionLoginV1, Make<CUUpdateSession2Packet, 1, CUUpdateSession2Packet::kLogin>},
    {PacketCode::UpdateSession2, Make<CUUpdateSession2Packet>},
    {PacketCode::RequestOldFashionInfo, Make<CURequestOldFashionInfoPacket>},
    {PacketCode::RequestOldFashionInfoReply, Make<CURequestOldFashionInfoReplyPacket>},
    {PacketCode::GameTokenRequest2, Make<CUGameTokenRequest2Packet>},
    {PacketCode::GameTokenReply2, Make<CUGameTokenReply2Packet>},
    {PacketCode::SignIn, Make<CUSignInPacket>},
    {PacketCode::SignInReply, Make<CUSignInReplyPacket>},
    {PacketCode::SignOut, Make<CUSignOutPacket>},
    {PacketCode::SignOutReply, Make<CUSignOutReplyPacket>},
    {PacketCode::GetPasswordHashKey, Make<CUGetPasswordHashKeyPacket>},
    {PacketCode::GetPasswordHashKeyReply, Make<CUGetPasswordHashKeyReplyPacket>},
    {PacketCode::PCBangLogin, Make<CUPCBangLoginPacket>},
    {PacketCode::PCBangLoginReply, Make<CUPCBangLoginReplyPacket>},
    {PacketCode::TPATokenLogin, Make<CUTPATokenLoginPacket>},
    {PacketCode::TPATokenLoginReply, Make<CUTPATokenLoginReplyPacket>},
    {PacketCode::VintTokenLogin, Make<CUVintTokenLoginPacket>},
    {PacketCode::VintTokenLoginReply, Make<CUVintTokenLoginReplyPacket>},
    {PacketCode::GameTokenEx, Make<CUGameTokenExPacket>},
    {PacketCode::GameTokenExReply, Make<CUGameTokenExReplyPacket>},
    {PacketCode::TPATokenLoginEx, Make<CUTPATokenLoginExPacket>},
    {PacketCode::TPATokenLoginExReply, Make<CUTPATokenLoginExReplyPacket>},
};

} // namespace

std::unique_ptr<CUPacket> CUPacketFactory::Create(PacketCode code)
{
    const auto creator = std::ranges::find(kCreators, code, &Creator::code);
    return creator == std::end(kCreators) ? nullptr : creator->make();
}

} // namespace qel

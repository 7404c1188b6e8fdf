#include "login/client/request.h"

#include "login/protocol/packets.h"

#include <algorithm>

namespace qel::SSOClientLib {

using enum RequestType;

namespace {

constexpr int32_t kOtherSuccessCode = 20019;
constexpr int32_t kCodesPassedOn[] = {20002, 20003, 20006, 20007, 20008, 20009, 20010, 20015, 20021,
                                      20025, 20026, 20027, 20028, 20030, 20031, 20032, 20033, 20036};
constexpr std::pair<int32_t, int32_t> kCodesReplaced[] = {{20012, 20006}, {20014, 20015}, {20035, 20010}};

constexpr uint32_t kSignOutVersion = 2;
constexpr uint32_t kUpdateSessionVersion = 2;

/// The oldest version of the sign-in packet that has room for all that the request must say.
uint32_t SignInVersion(const Request& request)
{
    constexpr WORD kGamesWithThirdValue = 0x0101;
    constexpr uint32_t kPlainVersion = 1;
    constexpr uint32_t kFirstWithExtra = 4;
    constexpr uint32_t kFirstWithThirdValue = 5;
    if (HIWORD(request.game_code) == kGamesWithThirdValue)
        return kFirstWithThirdValue;
    return request.login_extra.empty() ? kPlainVersion : kFirstWithExtra;
}

std::unique_ptr<CUPacket> MakeSignIn(const Request& request)
{
    auto packet = std::make_unique<CUSignInPacket>(SignInVersion(request));
    packet->login_id = request.login_id;
    packet->login_text = request.login_text;
    packet->game_code = request.game_code;
    packet->login_value1 = request.login_value1;
    packet->login_value2 = request.login_value2;
    packet->login_extra = request.login_extra;
    packet->login_value3 = request.login_value3;
    return packet;
}

template <typename Packet, typename... Arguments>
std::unique_ptr<Packet> MakeWithPassport(const Request& request, Arguments... arguments)
{
    auto packet = std::make_unique<Packet>(arguments...);
    packet->passport = request.passport;
    return packet;
}

std::unique_ptr<CUPacket> MakeSignOut(const Request& request)
{
    auto packet = MakeWithPassport<CUSignOutPacket>(request, kSignOutVersion);
    packet->game_code = request.game_code;
    return packet;
}

template <typename Packet>
std::unique_ptr<CUPacket> MakeGameTokenRequest(const Request& request)
{
    auto packet = std::make_unique<Packet>();
    packet->query.service_code = request.service_code;
    packet->query.game_code = request.game_code;
    packet->query.passport = request.passport;
    packet->query.machine_id = request.machine_id;
    packet->query.extra_text = request.extra_text;
    return packet;
}

} // namespace

bool IsServerSuccess(int32_t server_code)
{
    return server_code == kResultSuccess || server_code == kOtherSuccessCode;
}

int32_t MapServerResult(int32_t server_code)
{
    if (IsServerSuccess(server_code))
        return kResultSuccess;

    for (const auto& [code, replacement] : kCodesReplaced)
    {
        if (code == server_code)
            return replacement;
    }
    return std::ranges::count(kCodesPassedOn, server_code) != 0 ? server_code : kResultFailed;
}

Request::Request(RequestType type) : type(type)
{
    reply.result = type == kRequestGameToken || type == kRequestGameTokenEx ? kResultNoReply : kResultFailed;
}

std::unique_ptr<CUPacket> Request::MakePacket() const
{
    using SessionPacket = CUUpdateSession2Packet;

    switch (type)
    {
    case kRequestSignIn:
        return MakeSignIn(*this);
    case kRequestSignOut:
        return MakeSignOut(*this);
    case kRequestSessionLogin:
        return MakeWithPassport<SessionPacket>(*this, kUpdateSessionVersion, SessionPacket::kLogin);
    case kRequestUpdateSession:
        return MakeWithPassport<SessionPacket>(*this, kUpdateSessionVersion, SessionPacket::kUpdate);
    case kRequestOldFashionInfo:
        return MakeWithPassport<CURequestOldFashionInfoPacket>(*this);
    case kRequestGameToken:
        return MakeGameTokenRequest<CUGameTokenRequest2Packet>(*this);
    case kRequestGameTokenEx:
        return MakeGameTokenRequest<CUGameTokenExPacket>(*this);
    default:
        return nullptr;
    }
}

} // namespace qel::SSOClientLib

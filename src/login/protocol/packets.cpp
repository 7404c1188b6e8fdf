#include "login/protocol/packets.h"

namespace qel {

PacketCode CUSignInPacket::Code() const
{
    switch (EffectiveVersion())
    {
    case 1:
        return PacketCode::SignInV1;
    case 2:
        return PacketCode::SignInV2;
    case 3:
        return PacketCode::SignInV3;
    case 4:
        return PacketCode::SignInV4;
    default:
        return PacketCode::SignIn;
    }
}

void CUSignInPacket::ListFields(PacketFields& fields)
{
    // Version 4 has both a code of its own and the version field. The code decides.
    if (uint32_t stated_version = version; version == 4)
        fields(stated_version);
    else
        ListVersion(fields, 5);

    fields(login_id, login_text, third_text, game_code, login_value1);
    if (version >= 2)
        fields(login_value2);
    if (version == 4 || version == 5)
        fields(login_extra);
    if (version >= 5)
        fields(login_value3);
    if (version >= 6)
        fields(fourth_text);
    if (version >= 7)
        fields(fourth_value);
    if (version >= 8)
        fields(fifth_text);
    if (version >= 10)
        fields(flag);
}

PacketCode CUSignInReplyPacket::Code() const
{
    if (EffectiveVersion() >= 5)
        return PacketCode::SignInReply;
    return version == 3 ? PacketCode::SignInReplyV3 : PacketCode::SignInReplyV1;
}

void CUSignInReplyPacket::ListFields(PacketFields& fields)
{
    ListVersion(fields, 5);
    fields(result, message, passport, session_value, account_flags, update_interval_seconds);
    if (version == 3 || version >= 5)
        fields(sign_in_text);
    if (version >= 9)
        fields(fourth_value);
    if (version >= 10)
        fields(extra_text);
}

PacketCode CUSignOutPacket::Code() const
{
    return version == 1 ? PacketCode::SignOutV1 : PacketCode::SignOut;
}

void CUSignOutPacket::ListFields(PacketFields& fields)
{
    ListVersion(fields, 2);
    fields(passport);
    if (version >= 2)
        fields(game_code);
    if (version >= 3)
        fields(extra_text);
}

PacketCode CUSignOutReplyPacket::Code() const
{
    return version == 1 ? PacketCode::SignOutReplyV1 : PacketCode::SignOutReply;
}

void CUSignOutReplyPacket::ListFields(PacketFields& fields)
{
    ListVersion(fields, 2);
    fields(result, message);
}

PacketCode CUUpdateSession2Packet::Code() const
{
    if (version != 1)
        return PacketCode::UpdateSession2;
    return login_flag == kUpdate ? PacketCode::UpdateSessionV1 : PacketCode::SessionLoginV1;
}

void CUUpdateSession2Packet::ListFields(PacketFields& fields)
{
    ListVersion(fields, 2);
    if (version >= 2)
        fields(login_flag, value, text);
    fields(passport);
}

void CUUpdateSessionReplyPacket::ListFields(PacketFields& fields)
{
    fields(result, message, passport, session_value, second_value, update_interval_seconds);
}

void CURequestOldFashionInfoReplyPacket::ListFields(PacketFields& fields)
{
    fields(first_value, first_text, info.second_text, info.short_text, info.second_value, info.third_value,
           info.fourth_value, info.fifth_value, info.first_wide_value, info.second_wide_value);
}

void CUGameTokenReply2Packet::ListFields(PacketFields& fields)
{
    answer.ListFields(fields);
    fields(short_text);
}

void CUGameTokenExPacket::ListFields(PacketFields& fields)
{
    fields(version);
    if (version != 0)
        query.ListFields(fields);
}

void CUGameTokenExReplyPacket::ListFields(PacketFields& fields)
{
    fields(version);
    if (version == 0)
        return;

    answer.ListFields(fields);
    fields(detail);
}

void CUTPATokenLoginExPacket::ListFields(PacketFields& fields)
{
    fields(version);
    if (version != 0)
        fields(token, second_text, value, third_text);
}

void CUTPATokenLoginExReplyPacket::ListFields(PacketFields& fields)
{
    fields(version);
    if (version != 0)
        answer.ListFields(fields);
}

} // namespace qel

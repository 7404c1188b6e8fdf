#pragma once

// The packets of the login protocol. Fields that the launcher neither fills nor reads are named for their place.

#include "login/protocol/packet.h"

namespace qel {

using PassportText = PacketText<1001>;
using MessageText = PacketText<4096>;
using NameText = PacketText<257>;

/// A packet that has one code.
template <PacketCode kCode>
struct PacketWithCode : CUPacket
{
    PacketCode Code() const final { return kCode; }
};

/// A packet whose layout depends on its version. Early versions are told by their codes, later ones by a field.
template <uint32_t kNewestVersion>
struct VersionedPacket : CUPacket
{
    explicit VersionedPacket(uint32_t version = kNewestVersion) : version(version) {}

    uint32_t version; ///< 0 stands for the newest.

protected:
    uint32_t EffectiveVersion() const { return version == 0 ? kNewestVersion : version; }

    void ListVersion(PacketFields& fields, uint32_t first_version_with_field)
    {
        version = EffectiveVersion();
        if (version >= first_version_with_field)
            fields(version);
    }
};

struct CUSignInPacket final : VersionedPacket<10>
{
    using VersionedPacket::VersionedPacket;
    PacketCode Code() const override;
    void ListFields(PacketFields& fields) override;

    NameText login_id;
    PacketText<129> login_text;
    PacketText<16> third_text;
    uint32_t game_code = 0;
    uint32_t login_value1 = 0;
    uint32_t login_value2 = 0;
    PacketText<1025> login_extra;
    uint32_t login_value3 = 0;
    NameText fourth_text;
    uint32_t fourth_value = 0;
    PacketText<513> fifth_text;
    uint8_t flag = 0;
};

struct CUSignInReplyPacket final : VersionedPacket<10>
{
    using VersionedPacket::VersionedPacket;
    PacketCode Code() const override;
    void ListFields(PacketFields& fields) override;

    uint32_t result = 0;
    MessageText message;
    PassportText passport;
    uint32_t session_value = 0;
    uint32_t account_flags = 0;
    uint32_t update_interval_seconds = 0;
    NameText sign_in_text;
    uint32_t fourth_value = 0;
    PacketText<1001> extra_text;
};

struct CUSignOutPacket final : VersionedPacket<3>
{
    using VersionedPacket::VersionedPacket;
    PacketCode Code() const override;
    void ListFields(PacketFields& fields) override;

    PassportText passport;
    uint32_t game_code = 0;
    NameText extra_text;
};

struct CUSignOutReplyPacket final : VersionedPacket<3>
{
    using VersionedPacket::VersionedPacket;
    PacketCode Code() const override;
    void ListFields(PacketFields& fields) override;

    uint32_t result = 0;
    MessageText message;
};

struct CUUpdateSession2Packet final : VersionedPacket<2>
{
    enum Purpose : uint8_t
    {
        kUpdate = 0,
        kLogin = 1,
    };

    explicit CUUpdateSession2Packet(uint32_t version = 0, Purpose purpose = kUpdate)
        : VersionedPacket(version), login_flag(purpose)
    {
    }

    PacketCode Code() const override;
    void ListFields(PacketFields& fields) override;

    uint8_t login_flag;
    uint32_t value = 0;
    NameText text;
    PassportText passport;
};

struct CUUpdateSessionReplyPacket final : PacketWithCode<PacketCode::UpdateSessionReply>
{
    void ListFields(PacketFields& fields) override;

    uint32_t result = 0;
    MessageText message;
    PassportText passport;
    uint32_t session_value = 0;
    uint32_t second_value = 0;
    uint32_t update_interval_seconds = 0;
};

struct CURequestOldFashionInfoPacket final : PacketWithCode<PacketCode::RequestOldFashionInfo>
{
    void ListFields(PacketFields& fields) override { fields(passport); }

    PassportText passport;
};

/// The account information that the client keeps for its owner without looking into it.
struct OldFashionInfo
{
    MessageText second_text;
    PacketText<25> short_text;
    uint32_t second_value = 0;
    uint16_t third_value = 0;
    uint8_t fourth_value = 0;
    uint32_t fifth_value = 0;
    uint64_t first_wide_value = 0;
    uint64_t second_wide_value = 0;
};

struct CURequestOldFashionInfoReplyPacket final : PacketWithCode<PacketCode::RequestOldFashionInfoReply>
{
    void ListFields(PacketFields& fields) override;

    uint32_t first_value = 0;
    MessageText first_text;
    OldFashionInfo info;
};

/// What both kinds of game-token request carry.
struct GameTokenQuery
{
    void ListFields(PacketFields& fields) { fields(service_code, game_code, passport, machine_id, extra_text); }

    uint8_t service_code = 0;
    uint32_t game_code = 0;
    PassportText passport;
    NameText machine_id;
    PacketText<33> extra_text;
};

/// What both kinds of game-token reply carry ahead of their last text.
struct GameTokenAnswer
{
    void ListFields(PacketFields& fields) { fields(token, result, value, text, flags); }

    PassportText token;
    uint32_t result = 0;
    uint32_t value = 0;
    MessageText text;
    uint64_t flags = 0;
};

struct CUGameTokenRequest2Packet final : PacketWithCode<PacketCode::GameTokenRequest2>
{
    void ListFields(PacketFields& fields) override { query.ListFields(fields); }

    GameTokenQuery query;
};

struct CUGameTokenReply2Packet final : PacketWithCode<PacketCode::GameTokenReply2>
{
    void ListFields(PacketFields& fields) override;

    GameTokenAnswer answer;
    PacketText<33> short_text;
};

struct CUGameTokenExPacket final : PacketWithCode<PacketCode::GameTokenEx>
{
    void ListFields(PacketFields& fields) override;

    uint32_t version = 1; ///< 0: no further field.
    GameTokenQuery query;
};

struct CUGameTokenExReplyPacket final : PacketWithCode<PacketCode::GameTokenExReply>
{
    void ListFields(PacketFields& fields) override;

    uint32_t version = 1; ///< 0: no further field.
    GameTokenAnswer answer;
    PacketText<512> detail;
};

struct CUSecurityLoginCNRequestPacket final : PacketWithCode<PacketCode::SecurityLoginCNRequest>
{
    void ListFields(PacketFields& fields) override { fields(first_text, second_text); }

    PacketText<1001> first_text;
    NameText second_text;
};

struct CUSecurityLoginCNReplyPacket final : PacketWithCode<PacketCode::SecurityLoginCNReply>
{
    void ListFields(PacketFields& fields) override { fields(result, message); }

    uint32_t result = 0;
    MessageText message;
};

struct CUGetPasswordHashKeyPacket final : PacketWithCode<PacketCode::GetPasswordHashKey>
{
    void ListFields(PacketFields&) override {}
};

struct CUGetPasswordHashKeyReplyPacket final : PacketWithCode<PacketCode::GetPasswordHashKeyReply>
{
    void ListFields(PacketFields& fields) override { fields(key); }

    PacketText<65> key;
};

/// What the replies to the logins by token or by PC bang carry.
struct TokenLoginAnswer
{
    void ListFields(PacketFields& fields) { fields(result, message, passport, value); }

    uint32_t result = 0;
    MessageText message;
    PassportText passport;
    uint32_t value = 0;
};

template <PacketCode kCode>
struct TokenLoginReplyPacket final : PacketWithCode<kCode>
{
    void ListFields(PacketFields& fields) override { answer.ListFields(fields); }

    TokenLoginAnswer answer;
};

using CUPCBangLoginReplyPacket = TokenLoginReplyPacket<PacketCode::PCBangLoginReply>;
using CUTPATokenLoginReplyPacket = TokenLoginReplyPacket<PacketCode::TPATokenLoginReply>;
using CUVintTokenLoginReplyPacket = TokenLoginReplyPacket<PacketCode::VintTokenLoginReply>;

struct CUPCBangLoginPacket final : PacketWithCode<PacketCode::PCBangLogin>
{
    void ListFields(PacketFields& fields) override { fields(first_text, value, second_text); }

    PacketText<10> first_text;
    uint32_t value = 0;
    NameText second_text;
};

struct CUTPATokenLoginPacket final : PacketWithCode<PacketCode::TPATokenLogin>
{
    void ListFields(PacketFields& fields) override { fields(token, second_text, value); }

    PacketText<351> token;
    PacketText<65> second_text;
    uint32_t value = 0;
};

struct CUVintTokenLoginPacket final : PacketWithCode<PacketCode::VintTokenLogin>
{
    void ListFields(PacketFields& fields) override { fields(token, value, second_text); }

    PacketText<1001> token;
    uint32_t value = 0;
    NameText second_text;
};

struct CUTPATokenLoginExPacket final : PacketWithCode<PacketCode::TPATokenLoginEx>
{
    void ListFields(PacketFields& fields) override;

    uint32_t version = 1; ///< 0: no further field.
    PacketText<351> token;
    PacketText<65> second_text;
    uint32_t value = 0;
    NameText third_text;
};

struct CUTPATokenLoginExReplyPacket final : PacketWithCode<PacketCode::TPATokenLoginExReply>
{
    void ListFields(PacketFields& fields) override;

    uint32_t version = 1; ///< 0: no further field.
    TokenLoginAnswer answer;
};

} // namespace qel

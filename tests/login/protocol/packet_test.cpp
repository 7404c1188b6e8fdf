#include "login/protocol/frame.h"

#include "foundation/base/enums.h"
#include "login/failing_allocations.h"
#include "login/login_rig.h"
#include "login/protocol/packet_factory.h"
#include "login/protocol/packets.h"

#include <set>

namespace qel::test {
namespace {

TEST(LoginPacket, EveryVersionOfEveryCodeMatchesTheServerByteForByte)
{
    std::set<uint32_t> codes;
    const JsonValue specimens = sandbox::Call("login_specimens");
    for (const JsonValue& specimen : specimens.Items())
    {
        SCOPED_TRACE("code " + specimen[L"code"].ToUtf8() + ", version " + specimen[L"version"].ToUtf8());
        codes.insert(*specimen[L"code"].AsUint());

        const std::unique_ptr<CUPacket> packet = DecodeFrame(AsBytes(sandbox::FromBlob(specimen[L"frame"])));
        ASSERT_TRUE(packet);
        const std::string ours(AsText(*packet->Build()));
        const JsonValue theirs = sandbox::Call(
            "expected_login_specimen",
            {{L"code", specimen[L"code"]}, {L"version", specimen[L"version"]}, {L"seeded_like", sandbox::Blob(ours)}});
        EXPECT_TRUE(ours == sandbox::FromBlob(theirs));
    }

    EXPECT_EQ(codes.size(), 34u);
    for (uint32_t code = 0; code <= UINT16_MAX; ++code)
        ASSERT_EQ(CUPacketFactory::Create(static_cast<PacketCode>(code)) != nullptr, codes.contains(code)) << code;
}

TEST(LoginPacket, VersionZeroTravelsAsTheNewest)
{
    CUSignInPacket packet(0);
    const std::unique_ptr<CUPacket> received = DecodeFrame(*packet.Build());
    ASSERT_TRUE(received);
    EXPECT_EQ(received->Code(), PacketCode::SignIn);
    EXPECT_EQ(dynamic_cast<CUSignInPacket&>(*received).version, 10u);
}

TEST(LoginPacket, IsEncodedOnce)
{
    CURequestOldFashionInfoPacket packet;
    packet.passport = L"first";
    const Bytes first = *packet.Build();
    packet.passport = L"second";
    EXPECT_EQ(*packet.Build(), first);
}

TEST(LoginPacket, BodyTooLongForItsHeaderIsNotBuilt)
{
    struct Oversized final : PacketWithCode<PacketCode::SignIn>
    {
        void ListFields(PacketFields& fields) override { fields(text); }
        PacketText<40000> text;
    } longest, too_long;

    longest.text = std::wstring(32758, L'x');
    too_long.text = std::wstring(32759, L'x');
    EXPECT_EQ(longest.Build()->size(), kMaxFrameSize - 1);
    EXPECT_FALSE(too_long.Build());
}

TEST(LoginFrame, AcceptsEveryEnvelopeOptionAndAnEmptyBody)
{
    const std::wstring text(2000, L'a');
    for (int flags = 0; flags < 8; ++flags)
    {
        const std::string frame = sandbox::FromBlob(sandbox::Call(
            "login_frame", {{L"code", 19}, {L"fields", JsonObject{{L"message", text}}}, {L"flags", flags}}));
        const std::unique_ptr<CUPacket> packet = DecodeFrame(AsBytes(frame));
        ASSERT_TRUE(packet) << flags;
        EXPECT_EQ(dynamic_cast<CUSecurityLoginCNReplyPacket&>(*packet).message.Get(), text);
    }
    EXPECT_TRUE(DecodeFrame(Bytes{0, 0, 0, ToNumber(PacketCode::GetPasswordHashKey)}));
}

TEST(LoginFrame, AnAllocationThatFailsGivesNoPacketRatherThanAThrow)
{
    const std::string frame = sandbox::FromBlob(
        sandbox::Call("login_frame", {{L"code", 19}, {L"fields", JsonObject{{L"message", std::wstring(3000, L'm')}}}}));
    const Bytes without_body{0, 0, 0, ToNumber(PacketCode::GetPasswordHashKey)};

    std::unique_ptr<CUPacket> created;
    std::unique_ptr<CUPacket> empty;
    std::unique_ptr<CUPacket> decoded;
    size_t failed_in_text = 0;
    {
        const FailingAllocations none;
        created = CUPacketFactory::Create(PacketCode::GameTokenExReply);
        empty = DecodeFrame(without_body);
    }
    {
        const FailingAllocations none_as_long_as_the_text(sizeof(wchar_t) * 3000);
        decoded = DecodeFrame(AsBytes(frame));
        failed_in_text = none_as_long_as_the_text.Failed();
    }

    EXPECT_FALSE(created);
    EXPECT_FALSE(empty);
    EXPECT_FALSE(decoded);
    EXPECT_GT(failed_in_text, 0u);
    EXPECT_TRUE(DecodeFrame(AsBytes(frame))) << "the same frame, once there is memory again";
}

} // namespace
} // namespace qel::test

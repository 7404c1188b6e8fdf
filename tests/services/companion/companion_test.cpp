#include "services/companion/companion.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

/// Says what the absent link says, whichever link was there before.
void ExpectNoLink()
{
    CompanionLink& link = Companion();
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.RegisterFrame(GetDesktopWindow()));
    EXPECT_FALSE(link.RegisterGridJob(&link));
    EXPECT_FALSE(link.ReportStep());
    EXPECT_FALSE(link.ReportDiskSpaceNeeded(1));
    EXPECT_EQ(link.Ask({L"Go on?", Buttons::YesNo}), std::nullopt);
    EXPECT_EQ(link.ReadReply(), L"");
    EXPECT_FALSE(link.ComeForward());
}

TEST(CompanionLink, AnswersAsNoneUntilOneIsSetAndAfterItIsTakenAway)
{
    ExpectNoLink();

    struct Attached final : CompanionLink
    {
        bool IsConnected() const override { return true; }
        std::wstring ReadReply() override { return L"D:\\Games"; }
    };
    Attached attached;
    SetCompanionLink(&attached);
    EXPECT_TRUE(IsCompanionConnected());
    EXPECT_EQ(Companion().ReadReply(), L"D:\\Games");
    EXPECT_FALSE(Companion().ReportStep()) << "what a link doesn't take, it answers as none";

    SetCompanionLink(nullptr);
    ExpectNoLink();
}

} // namespace
} // namespace qel::test

#include "windows/windows_fixture.h"

#include "foundation/base/tick_counter.h"
#include "foundation/net/transfer.h"
#include "login/services/vopass_api.h"

namespace qel::test {
namespace {

constexpr wchar_t kService[] = L"/service/qelauth.aspx";

void AnswerWith(VopassCode code, JsonObject more = {})
{
    more.push_back({L"returncode", ToNumber(code)});
    sandbox::Call("answer_one_time_code", more);
}

class OneTimeCode : public WindowsTest
{
protected:
    VopassAnswer Show(const std::function<void()>& player)
    {
        const auto answer = Play(
            [&] {
                return std::optional(CExtraFrame().ShowVopass({L"passport", game_.GameCode()}, L"machine"));
            },
            player);
        return answer.value_or(VopassAnswer(std::nullopt));
    }
};

TEST_F(OneTimeCode, FollowsTheServiceToTheNewToken)
{
    const VopassAnswer token = Show([] {
        const Screen pane(kCodePane);
        EXPECT_EQ(pane.TextOf(L"txt_vopass_code"), L"0427");
        AnswerWith(VopassCode::WrongEntry, {{L"otpcode", 7}});
        AnswerWith(VopassCode::WrongEntry, {{L"otpcode", 12345}});
        pane.AwaitText(L"txt_vopass_code", L"12345");
        EXPECT_TRUE(pane.TextOf(L"text_zorun_otp_title_alert_message").ends_with(L"(2 wrong)"));
        AnswerWith(VopassCode::Confirmed, {{L"passport", L"the new token"}});
    });
    ASSERT_TRUE(token);
    EXPECT_EQ(*token, L"the new token");
}

TEST_F(OneTimeCode, AFailureIsRecordedAndExplainedIfThereAreWordsForIt)
{
    AnswerWith(VopassCode::Maintenance);
    const VopassAnswer maintenance = Show([] { Screen(kBox).Press(VK_RETURN); });
    ASSERT_FALSE(maintenance);
    EXPECT_EQ(maintenance.Why().code, ErrorCode::OneTimeCode);
    EXPECT_EQ(maintenance.Why().detail, 3002u);

    const std::pair<std::function<void()>, uint64_t> failures[] = {
        {[] { AnswerWith(VopassCode::TimedOut), Screen(kBox).Press(VK_RETURN); }, 1100},
        {[] { AnswerWith(VopassCode(77)); }, 77},
        {[] { sandbox::Inject(kService, L"drop"); }, UINT32_MAX},
    };
    for (const auto& [fail, detail] : failures)
    {
        const VopassAnswer failed = Show([&] {
            const Screen pane(kCodePane);
            fail();
        });
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.Why().detail, detail);
    }
}

TEST_F(OneTimeCode, ThePlayerCanLeaveWithoutATokenAlsoWhileTheServiceStalls)
{
    // Leaving is no failure: the answer holds no token.
    const auto left = [](const VopassAnswer& answer) { return answer && !*answer; };
    EXPECT_TRUE(left(Show([] { Screen(kCodePane).Press(VK_RETURN); })));
    EXPECT_TRUE(left(Show([] { Screen(kCodePane).Click(L"btn_register_pc"); })));
    EXPECT_EQ(Opened().size(), 1u);

    // The code is issued, and the first poll is held. Injected once the pane shows, the silence could catch a poll
    // that had been counted already, and the test would wait for one that can't come.
    const size_t asked_before = sandbox::Requests(kService).size();
    sandbox::Inject(kService, L"silence", {{L"skip", 1}});
    std::optional<CTickCounter> since_close;
    EXPECT_TRUE(left(Show([&] {
        const Screen pane(kCodePane);
        EXPECT_TRUE(Await([&] { return sandbox::Requests(kService).size() > asked_before + 1; }));
        since_close.emplace();
        pane.Click(L"btn_close");
    })));
    EXPECT_LT(since_close->Elapsed(), TransferOptions::kDefaultTimeout / 2)
        << "it has waited for the request's time-out";
}

} // namespace
} // namespace qel::test

#include "login/client/security_login.h"

#include "foundation/log/log.h"
#include "foundation/machine/machine_key_file.h"
#include "foundation/text/encoding.h"
#include "login/login_rig.h"
#include "login/services/launcher_config.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "support/files.h"
#include "support/wait.h"

namespace qel::test {
namespace {

using namespace testing;

class SecurityLogin : public Test
{
protected:
    void SetUp() override
    {
        sandbox::PointSettingsHere();
        RedirectLoginToSandbox();
        LoadTexts();
    }

    LoginOutcome LogIn(VerifyText verify_text = VerifyText::FromServer)
    {
        return CSecurityLogin::Login(login_, verify_text, prompt_);
    }

    /// Logs in against a server that gives this result once.
    LoginOutcome Answer(int result, JsonObject reply = {}, VerifyText verify_text = VerifyText::FromServer)
    {
        reply.push_back({L"result", result});
        ScriptLogin({{L"reply", std::move(reply)}, {L"times", 1}});
        return LogIn(verify_text);
    }

    static auto Proceeds(const std::wstring& token) { return FieldsAre(true, token, std::nullopt); }
    static auto Stops() { return FieldsAre(false, L"", std::nullopt); }

    /// Stops on a failure that the player is told of.
    static auto Fails(ErrorCode code, ErrorResult result, uint64_t detail)
    {
        return FieldsAre(false, L"", Optional(FieldsAre(L"", detail, result, _, code)));
    }
    auto ThisLogin() const { return FieldsAre(login_.passport, login_.game_code, login_.owner); }

    const LoginContext login_{kPassport, 4242, GetDesktopWindow()};
    MockPrompt prompt_;
    CQELLogReporter& reporter_ = CQELLogReporter::GetInstance();
};

TEST_F(SecurityLogin, SomeResultsShowNothing)
{
    EXPECT_THAT(Answer(0), Proceeds(kGameToken));
    for (const int result : {20012, 20018, 20040, 20041})
        EXPECT_THAT(Answer(result, {{L"flags", 0x3FF}}), Proceeds(L"")) << result;

    EXPECT_THAT(Answer(20038), Fails(ErrorCode::LoginRefused, ErrorResult::LoginRefused, 20038));
    EXPECT_EQ(LoginRequests().size(), 6u);
}

TEST_F(SecurityLogin, RefusalsAreExplained)
{
    const std::pair<int, uint32_t> messages[] = {{20013, 40041}, {20015, 40041}, {20024, 40043},
                                                 {20070, 40043}, {20056, 40042}, {20088, 40044}};
    for (const auto& [result, text] : messages)
    {
        EXPECT_CALL(prompt_, ShowMessage(AllOf(Not(IsEmpty()), LoadString(Text{text}))));
        EXPECT_THAT(Answer(result), Stops()) << result;
        Mock::VerifyAndClearExpectations(&prompt_);
    }

    EXPECT_CALL(prompt_, ShowExecutionTokenErrorAlert());
    EXPECT_THAT(Answer(20014), Stops());
    EXPECT_CALL(prompt_, ShowOtpAlert(ThisLogin()));
    EXPECT_THAT(Answer(20060), Stops());
}

TEST_F(SecurityLogin, VerificationAlertFollowsTheDetail)
{
    using enum GameRestrictionKind;
    using enum VerifyText;
    const auto detail = [](const wchar_t* type, const wchar_t* method) {
        return JsonValue(JsonObject{{L"type", type}, {L"verify_method", method}, {L"message", L"why"}}).ToText();
    };
    const std::wstring why = L"<center>why</center>";
    const struct
    {
        std::wstring detail;
        VerifyText verify_text;
        std::wstring html;
        GameRestrictionKind kind;
    } cases[] = {
        {detail(L"BLOCK_PM_IV", L"identity-verification"), FromServer, why, SelfCertification},
        {detail(L"BLOCK_PM_IV", L"identity-verification"), Local, LoadString(Text::LoginNeedsVerification),
         ConfirmOnly},
        {detail(L"BLOCK_PM_IV", L"phone"), FromServer, why, ConfirmOnly},
        {detail(L"OTHER", L"identity-verification"), Local, why, ConfirmOnly},
        {LR"({"message": 5})", FromServer, L"", ConfirmOnly},
        {L"not JSON", FromServer, L"", ConfirmOnly},
    };
    for (const auto& [detail, verify_text, html, kind] : cases)
    {
        EXPECT_CALL(prompt_, ShowGameRestrictionAlert(ThisLogin(), html, kind));
        EXPECT_THAT(Answer(20086, {{L"detail", detail}}, verify_text), Stops());
        Mock::VerifyAndClearExpectations(&prompt_);
    }
}

TEST(VerifyMessage, KeepsSimpleFormattingAndNothingElse)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"<B>제한</b><br><br />a&nbsp;b", L"<B>제한</b><br><br />a&nbsp;b"},
        {L"<script>x()</script>", L"&lt;script&gt;x()&lt;/script&gt;"},
        {L"<b onclick='x()'>", L"&lt;b onclick=&#39;x()&#39;&gt;"},
        {L"<b/onload=x>", L"&lt;b/onload=x&gt;"},
        {L"a & b <<i> &<img;", L"a &amp; b &lt;<i> &amp;&lt;img;"},
    };
    for (const auto& [message, html] : cases)
    {
        EXPECT_EQ(CSecurityLogin::BuildVerifyMessage(JsonValue(JsonObject{{L"message", message}}).ToText()).message,
                  L"<center>" + html + L"</center>");
    }
}

TEST_F(SecurityLogin, EachNoticeIsShownUntilItIsSwitchedOff)
{
    const JsonObject wants_code{{L"flags", 0x400}};
    EXPECT_CALL(prompt_, ShowVopass(ThisLogin(), _))
        .WillOnce(Return(VopassAnswer(std::nullopt)))
        .WillRepeatedly(Return(VopassAnswer(L"confirmed")));
    EXPECT_THAT(Answer(20040, wants_code), Stops());

    EXPECT_CALL(prompt_, ShowRegisteredPC(login_.owner))
        .WillOnce(Return(NoticeChoice::ShowAgain))
        .WillOnce(Return(NoticeChoice::DontShowAgain));
    for (int i = 0; i < 3; ++i)
        EXPECT_THAT(Answer(20042), Proceeds(kGameToken));

    EXPECT_CALL(prompt_, ShowVopassComplete(login_.owner))
        .WillOnce(Return(NoticeChoice::ShowAgain))
        .WillOnce(Return(NoticeChoice::DontShowAgain));
    for (int i = 0; i < 3; ++i)
        EXPECT_THAT(Answer(20041, wants_code), Proceeds(L"confirmed"));
    EXPECT_THAT(Answer(20042), Proceeds(kGameToken));
}

TEST_F(SecurityLogin, IncompleteMachineIdIsReportedAndNotSent)
{
    LogIn();
    EXPECT_EQ(LoginRequests().back()[L"fields"][L"machine_id"].AsString(), L"");
    ASSERT_TRUE(WaitUntil([] { return !sandbox::Requests(L"*qelcore*").empty(); }));
    EXPECT_THAT(sandbox::Requests(L"*qelcore*").front().target, HasSubstr(L"gc=4242&type=generatemid&result="));
}

TEST_F(SecurityLogin, EarlyFailuresAreRetriedWithoutAReport)
{
    reporter_.Start(L"", L"", L"");
    ScriptLogin({{L"reply", JsonObject{{L"result", 20000}}}, {L"times", 1}});
    EXPECT_THAT(LogIn(), Proceeds(kGameToken));
    EXPECT_EQ(LoginRequests().size(), 2u);
    EXPECT_THAT(sandbox::ReportedSteps(), IsEmpty());
}

TEST_F(SecurityLogin, SilentServerCostsFourAttemptsAndNoSecretIsToldAnywhere)
{
    CQELLog::GetInstance().OpenDefault();
    ASSERT_THAT(LogIn(), Proceeds(kGameToken));

    reporter_.Start(L"", L"", L"");
    ScriptLogin({{L"raw", L""}});
    EXPECT_THAT(LogIn(), Proceeds(L""));
    EXPECT_TRUE(WaitUntil([] { return LoginRequests().size() == 1 + 4; }));
    ASSERT_TRUE(WaitUntil([] { return sandbox::ReportedSteps() == std::vector<uint32_t>{99, 99}; }));

    CQELLog::GetInstance().Close();
    std::wstring told = ToWideString(Contents(CQELLog::GetInstance().GetPath()));
    for (const sandbox::Request& request : sandbox::Requests())
    {
        told += request.target + WideFromBytes(AsBytes(request.body));
        for (const auto& [name, value] : request.headers)
            told += value;
    }
    EXPECT_THAT(told, AllOf(HasSubstr(L"no reply.(591,"), HasSubstr(L"-32")));
    EXPECT_THAT(told, Not(AnyOf(HasSubstr(L"sandbox-passport"), HasSubstr(L"sandbox-game-token"))));
}

TEST_F(SecurityLogin, TwoHundredLoginsLeaveNoHandleOrThreadBehind)
{
    // Without reports, whose senders come and go in the background.
    sandbox::OverrideSetting(L"ReportUrl", L"none://");
    ASSERT_THAT(LogIn(), Proceeds(kGameToken));
    const size_t handles = CountHandles();
    const size_t threads = CountThreads();

    for (int i = 0; i < 200; ++i)
        ASSERT_THAT(LogIn(), Proceeds(kGameToken));
    EXPECT_TRUE(WaitUntil([&] { return CountHandles() <= handles && CountThreads() <= threads; }))
        << CountHandles() << " handles after " << handles << ", " << CountThreads() << " threads after " << threads;
}

} // namespace
} // namespace qel::test

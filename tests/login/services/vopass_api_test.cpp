#include "login/services/vopass_api.h"

#include "login/login_rig.h"
#include "support/wait.h"

namespace qel::test {
namespace {

using enum VopassCode;
using testing::FieldsAre;
using testing::Optional;

constexpr const wchar_t* kPath = L"/service/qelauth.aspx";

std::string Document(const std::string& elements)
{
    return "<QELResponse>" + elements + "</QELResponse>";
}

class Vopass : public testing::Test
{
protected:
    void SetUp() override { sandbox::PointSettingsHere(); }

    static void Queue(int code, JsonObject elements = {})
    {
        elements.push_back({L"returncode", code});
        sandbox::Call("answer_one_time_code", std::move(elements));
    }

    static void StartPolling(CVopassApi& api)
    {
        VopassResult first;
        ASSERT_TRUE(api.Begin(kPassport, 7, L"machine"));
        ASSERT_TRUE(api.TakeResult(first));
        ASSERT_TRUE(api.StartPolling());
    }

    VopassResult Next()
    {
        VopassResult result;
        EXPECT_TRUE(WaitUntil([&] { return api_.TakeResult(result); }));
        return result;
    }

    CVopassApi api_;
};

TEST(VopassResponse, KeepsWhatIsMissingAndBoundsTheInterval)
{
    const VopassResult before{Waiting, 42, L"key", L"", 5s};
    EXPECT_THAT(ParseVopassResponse(Document("<RETURNCODE>2</RETURNCODE>"), before),
                Optional(FieldsAre(NewCode, 42u, L"key", L"", 5s)));

    const std::pair<std::string, Milliseconds> intervals[] = {
        {"0", 1s}, {"3", 3s}, {"61", 60s}, {"4294968", 60s}, {"soon", 1s}};
    for (const auto& [text, interval] : intervals)
    {
        const std::string answer = Document("<RETURNCODE>1</RETURNCODE><INTERVAL>" + text + "</INTERVAL>");
        EXPECT_EQ(ParseVopassResponse(answer, before)->interval, interval) << text;
    }
}

TEST(VopassResponse, NothingDoubtfulCountsAsSuccess)
{
    const std::string passport = "<PASSPORT>token</PASSPORT>";
    for (const std::string& answer :
         {Document(passport), Document("<RETURNCODE>error</RETURNCODE>" + passport),
          Document("<RETURNCODE></RETURNCODE>" + passport), Document("<RETURNCODE>4294967296</RETURNCODE>" + passport),
          Document("<RETURNCODE>0</RETURNCODE>"), "<Other><RETURNCODE>0</RETURNCODE>" + passport + "</Other>"})
    {
        EXPECT_FALSE(ParseVopassResponse(answer, {})) << answer;
    }
}

TEST_F(Vopass, EveryAnswerReachesTheOwnerUntilTheCodeIsConfirmed)
{
    ASSERT_TRUE(api_.Begin(L"YH12:a&b=c+d %", 7, L"기계"));
    VopassResult first;
    EXPECT_TRUE(api_.TakeResult(first));
    EXPECT_THAT(first, FieldsAre(Waiting, 427u, L"sandbox-auth-key", L"", 1s));
    VopassResult again;
    EXPECT_FALSE(api_.TakeResult(again)) << "nothing new";
    EXPECT_THAT(again, FieldsAre(Waiting, 427u, L"sandbox-auth-key", L"", 1s));

    Queue(2, {{L"otpcode", 1}});
    Queue(3, {{L"otpcode", 2}});
    Queue(0, {{L"passport", L"confirmed"}});
    ASSERT_TRUE(api_.StartPolling());
    EXPECT_FALSE(api_.StartPolling());
    EXPECT_FALSE(api_.Begin(kPassport, 7, L""));

    // The second answer has come before the first is taken, and must not replace it.
    ASSERT_TRUE(WaitUntil([] { return sandbox::Requests(kPath).size() == 3; }));
    EXPECT_EQ(Next().return_code, NewCode);
    EXPECT_EQ(Next().otp_code, 2u);
    EXPECT_THAT(Next(), FieldsAre(Confirmed, 2u, L"sandbox-auth-key", L"confirmed", 1s));
    EXPECT_TRUE(api_.LastExchangeOk());

    const std::vector<sandbox::Request> requests = sandbox::Requests(kPath);
    const std::string form = "GameCode=7&TVW=YH12:a%26b%3Dc%2Bd%20%25&HWID=%EA%B8%B0%EA%B3%84";
    EXPECT_EQ(requests[0].body, form);
    EXPECT_EQ(requests[1].body, form + "&Token=sandbox-auth-key");
    EXPECT_EQ(requests[0].headers.at(L"user-agent"), L"QEL_VopassApi_1.0");
    EXPECT_EQ(requests[0].headers.at(L"content-type"), L"application/x-www-form-urlencoded");
}

TEST_F(Vopass, BeginNeedsAKeyOrWordOfMaintenance)
{
    EXPECT_FALSE(api_.Begin(kPassport, 0, L""));
    EXPECT_TRUE(sandbox::Requests(kPath).empty());

    Queue(1);
    EXPECT_FALSE(api_.Begin(kPassport, 7, L""));
    EXPECT_TRUE(api_.LastExchangeOk());
    EXPECT_FALSE(api_.StartPolling());

    Queue(3002);
    EXPECT_TRUE(api_.Begin(kPassport, 7, L""));
    VopassResult result;
    EXPECT_TRUE(api_.TakeResult(result));
    EXPECT_EQ(result.return_code, Maintenance);
}

TEST_F(Vopass, BrokenExchangesFail)
{
    const auto expect_failure = [](const wchar_t* what) {
        CVopassApi api;
        VopassResult result;
        EXPECT_FALSE(api.Begin(kPassport, 7, L"") || api.LastExchangeOk() || api.TakeResult(result)) << what;
    };
    for (const wchar_t* fault : {L"status", L"drop", L"cut", L"no_length", L"long_length"})
    {
        sandbox::Inject(kPath, fault, {{L"after", 10}});
        expect_failure(fault);
        sandbox::ClearFaults();
    }

    Queue(1, {{L"authkey", std::wstring(1 << 20, L'k')}});
    expect_failure(L"an answer over 1 MiB");

    StartPolling(api_);
    sandbox::Inject(kPath, L"status");
    VopassResult result;
    EXPECT_TRUE(WaitUntil([&] { return api_.TakeResult(result), !api_.LastExchangeOk(); }));
}

TEST_F(Vopass, AnAnswerWithoutAReturnCodeEndsThePollingAndLeavesNothingBehind)
{
    Queue(1, {{L"otpcode", 427}, {L"authkey", L"sandbox-auth-key"}});
    sandbox::Call("answer_one_time_code_raw",
                  {{L"body", sandbox::Blob(Document("<OTPCODE>9</OTPCODE><AUTHKEY>stray</AUTHKEY>"
                                                    "<PASSPORT>stray</PASSPORT>"))}});
    StartPolling(api_);
    ASSERT_TRUE(WaitUntil([this] { return !api_.LastExchangeOk(); }));

    VopassResult result;
    EXPECT_FALSE(api_.TakeResult(result));
    EXPECT_THAT(result, FieldsAre(Waiting, 427u, L"sandbox-auth-key", L"", 1s));
}

TEST_F(Vopass, ClosingDoesNotWaitForTheServiceOrTheInterval)
{
    auto stalled = std::make_unique<CVopassApi>();
    sandbox::Inject(kPath, L"silence", {{L"skip", 1}, {L"times", 1}});
    StartPolling(*stalled);
    ASSERT_TRUE(WaitUntil([] { return sandbox::Requests(kPath).size() == 2; }));

    auto resting = std::make_unique<CVopassApi>();
    Queue(1, {{L"authkey", L"key"}, {L"interval", 60}});
    StartPolling(*resting);
    VopassResult taken;
    ASSERT_TRUE(WaitUntil([&] { return resting->TakeResult(taken); }));

    // Well within the transfer's time-out of 30 s and the interval of 60 s.
    Thread closer;
    ASSERT_TRUE(closer.Start([&] { stalled = nullptr, resting = nullptr; }));
    EXPECT_TRUE(closer.Wait(15s));
}

} // namespace
} // namespace qel::test

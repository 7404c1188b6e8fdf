#include "login/client/sso_client.h"

#include "foundation/files/folders.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "login/login_rig.h"
#include "support/files.h"
#include "support/wait.h"

namespace qel::test {
namespace {

using namespace SSOClientLib;
using enum LoginStatus;
using enum RequestType;
using testing::HasSubstr;
using testing::Not;

class MemoryLog : public BaseLogFile
{
public:
    void PutLine(std::wstring_view text) override { PutText(std::wstring(text) + L'\n'); }

    void PutText(std::wstring_view text) override
    {
        const std::scoped_lock guard(lock_);
        text_ += text;
    }

    std::wstring Text() const
    {
        const std::scoped_lock guard(lock_);
        return text_;
    }

private:
    mutable Mutex lock_;
    std::wstring text_;
};

class SsoClient : public testing::Test
{
protected:
    void SetUp() override
    {
        RedirectLoginToSandbox();
        signed_out_ = client_.Initialize();
        ASSERT_TRUE(signed_out_);

        // Longer than a case may run: a request that doesn't end by itself fails its test.
        client_.SetReplyWait(kForever);
    }

    static RequestPtr NewRequest(RequestType type)
    {
        const auto request = std::make_shared<Request>(type);
        request->passport = L"old-passport";
        request->game_code = 7;
        return request;
    }

    static void ScriptOnce(int code, JsonObject reply)
    {
        ScriptLogin({{L"code", code}, {L"reply", std::move(reply)}, {L"times", 1}});
    }

    static std::string LastRequest() { return LoginRequests().back().ToUtf8(); }

    int32_t Run(RequestType type) { return client_.Execute(NewRequest(type)).result; }
    Reply AskToken() { return client_.GetGameTokenEx(7, L"machine", kPassport); }

    MemoryLog log_;
    SSOClientImpl client_{&log_};
    HANDLE signed_out_ = nullptr;
};

TEST_F(SsoClient, GameTokenRequestAndReplyCarryEveryField)
{
    ScriptOnce(67, {{L"token", L"issued"},
                    {L"result", 20042},
                    {L"value", 5},
                    {L"text", L"글"},
                    {L"flags", 0x1'0000'0400},
                    {L"detail", L"{}"}});
    const Reply reply = AskToken();

    EXPECT_EQ(LastRequest(), R"({"code":67,"fields":{"version":1,"service_code":2,"game_code":7,"passport":")" +
                                 ToUtf8String(kPassport) + R"(","machine_id":"machine","extra":""}})");
    EXPECT_THAT(reply, testing::FieldsAre(20042, L"issued", 5u, L"글", 0x1'0000'0400u, L"{}"));

    // The token is now the client's passport, and a refusal doesn't replace it.
    ScriptOnce(67, {{L"token", L"worthless"}, {L"result", 20013}});
    EXPECT_EQ(client_.GetGameTokenEx(7, L"", std::nullopt).result, 20013);
    EXPECT_THAT(LastRequest(), HasSubstr(R"("passport":"issued")"));
    EXPECT_EQ(client_.GetPassport(), L"issued");
}

TEST_F(SsoClient, AwkwardButSoundRepliesSucceed)
{
    const std::string unrelated = ServerFrame(56, {}) + ServerFrame(22, {{L"passport", L"unasked"}});
    const JsonObject turns[] = {
        {{L"bytewise", true}},
        {{L"then", L"close"}},
        {{L"raw", sandbox::Blob(unrelated + ServerFrame(68, {{L"token", kGameToken}}) + "junk")}},
    };
    for (JsonObject turn : turns)
    {
        SCOPED_TRACE(JsonValue(turn).ToUtf8());
        turn.push_back({L"times", 10});
        ScriptLogin(turn);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(AskToken().token, kGameToken);
    }
}

TEST_F(SsoClient, HostileRepliesFailAtOnce)
{
    using namespace std::string_literals;
    const std::string sound = ServerFrame(68, {{L"token", kGameToken}});
    const auto with_byte = [](std::string frame, size_t offset, char value) {
        return frame.replace(offset, 1, 1, value);
    };
    const struct
    {
        const char* what;
        std::string bytes;
        const wchar_t* then = L"stay";
    } cases[] = {
        {"a close", "", L"close"},
        {"a reset", "", L"reset"},
        {"half a frame", sound.substr(0, 30), L"close"},
        {"no body", "\0\0\0\x44"s},
        {"an empty envelope", "\0\4\0\x44\x18\0\0\0"s},
        {"version 0", ServerFrame(68, {{L"version", 0}})},
        {"success without a token", ServerFrame(68, {})},
        {"an unknown code", with_byte(sound, 3, 99)},
        {"another packet's body", with_byte(ServerFrame(22, {{L"result", 1}, {L"message", L"token"}}), 3, 68)},
        {"a bad marker", with_byte(sound, 4, 0)},
        {"an envelope longer than its frame", with_byte(sound, 5, 1)},
        {"a false claim of compression", with_byte(sound, 8, 3)},
        {"a bad signature", with_byte(sound, 19, ~sound[19])},
        {"the longest frame, of noise", "\xFF\xFF\0\x44"s + Noise(UINT16_MAX)},
    };
    for (const auto& [what, bytes, then] : cases)
    {
        ScriptLogin({{L"raw", sandbox::Blob(bytes)}, {L"then", then}, {L"times", 1}});
        const Reply reply = AskToken();
        EXPECT_EQ(reply.result, kResultNoReply) << what;
        EXPECT_EQ(reply.token, L"") << what;
    }
    EXPECT_EQ(LoginRequests().size(), std::size(cases));
    EXPECT_EQ(AskToken().token, kGameToken);
}

TEST_F(SsoClient, AbandonedRequestTakesItsConnectionAlong)
{
    ScriptLogin({{L"raw", L""}});
    const RequestPtr request = client_.BeginGetGameTokenEx(7, L"", kPassport);
    ASSERT_TRUE(WaitUntil([] { return LoginRequests().size() == 1; }));

    client_.SetReplyWait(0ms);
    EXPECT_EQ(client_.EndGetGameTokenEx(request).result, kResultNoReply);
    EXPECT_THAT(log_.Text(), HasSubstr(L"no reply.(591,"));
    EXPECT_TRUE(WaitUntil([] { return sandbox::Call("open_login_connections").AsInt() == 0; }));
}

TEST_F(SsoClient, QueueIsBoundedAndFinalizeWakesEveryCaller)
{
    ScriptLogin({{L"raw", L""}});
    std::vector<RequestPtr> requests;
    while (requests.size() < SSOClientImpl::kMaxQueuedRequests)
        ASSERT_TRUE(requests.emplace_back(client_.BeginGetGameTokenEx(7, L"", kPassport)));
    EXPECT_FALSE(client_.BeginGetGameTokenEx(7, L"", kPassport));

    client_.Finalize();
    for (const RequestPtr& request : requests)
        EXPECT_EQ(client_.EndGetGameTokenEx(request).result, kResultNoReply);

    EXPECT_FALSE(client_.Initialize());
    EXPECT_EQ(AskToken().result, kResultNoReply);
    EXPECT_THAT(log_.Text(), testing::AllOf(HasSubstr(L"Not initialized!"), HasSubstr(L"event is null.(528,")));
}

TEST_F(SsoClient, AnotherClientsEndLeavesThisOneWorking)
{
    ScriptLogin({{L"bytewise", true}, {L"reply", JsonObject{{L"text", std::wstring(300, L'x')}}}});
    const RequestPtr request = client_.BeginGetGameTokenEx(7, L"", kPassport);
    ASSERT_TRUE(WaitUntil([] { return LoginRequests().size() == 1; }));

    SSOClient other;
    ASSERT_TRUE(other.Create());
    ASSERT_TRUE(other.Create());
    other.Destroy();
    EXPECT_EQ(client_.EndGetGameTokenEx(request).token, kGameToken);
}

TEST_F(SsoClient, PassportOrLoginIdChoosesTheServer)
{
    // Only partitions 1, 4, 7 ... have a server that listens.
    const std::string dead = R"(<Server PublicIP="127.0.0.1" ClientPort="1"/>)";
    const std::string live = R"(<Server PublicIP="127.0.0.1" ClientPort=")" + std::to_string(LoginPort()) + "\"/>";
    Put(JoinPath(GetParentFolder(GetProgramPath()), L"zqconew.cfg"),
        "<ServerConfig><AuthServer>" + dead + live + dead + "</AuthServer></ServerConfig>");

    const std::pair<const wchar_t*, int32_t> cases[] = {
        {L"YH12:name:4:9:tail", kResultSuccess},     {L"yh11:name:16777216:tail", kResultSuccess},
        {L"YH12:name:5:9:tail", kResultNoReply},     {L"YH12:name:4", kResultNoReply},
        {L"YH20:name:1:9:2:3:tail", kResultSuccess}, {L"", kResultNoReply},
    };
    for (const auto& [passport, result] : cases)
        EXPECT_EQ(client_.GetGameTokenEx(7, L"", passport).result, result) << ToUtf8String(passport);

    const RequestPtr sign_in = NewRequest(kRequestSignIn);
    sign_in->login_id = L"abc";
    EXPECT_EQ(client_.Execute(sign_in).result, kResultSuccess);
}

TEST_F(SsoClient, SignInUsesTheOldestVersionThatFits)
{
    const std::string common = R"("login_id":"id","login_text":"text","third":"","game_code":)";
    const struct
    {
        uint32_t game_code;
        const wchar_t* extra;
        std::string sent;
    } cases[] = {
        {7, L"", R"({"code":11,"fields":{)" + common + R"(7,"value1":1}})"},
        {7, L"x", R"({"code":20,"fields":{"version":4,)" + common + R"(7,"value1":1,"value2":2,"extra":"x"}})"},
        {0x01010000, L"",
         R"({"code":51,"fields":{"version":5,)" + common + R"(16842752,"value1":1,"value2":2,"extra":"","value3":3}})"},
    };

    client_.SetFetchOldFashionInfo(false);
    for (const auto& [game_code, extra, sent] : cases)
    {
        const auto request = std::make_shared<Request>(kRequestSignIn);
        request->game_code = game_code;
        request->login_id = L"id";
        request->login_text = L"text";
        request->login_extra = extra;
        request->login_value1 = 1;
        request->login_value2 = 2;
        request->login_value3 = 3;
        EXPECT_EQ(client_.Execute(request).result, kResultSuccess);
        EXPECT_EQ(LastRequest(), sent);
        client_.SetLoginStatus(kLoginStatusSignedOut);
    }
}

TEST_F(SsoClient, SignInFetchesTheAccountInformationAndKeepsItsPassportOutOfTheLog)
{
    ScriptOnce(11, {{L"result", 20019}, {L"session_value", 9}, {L"account_flags", 1}, {L"interval", 3600}});
    ScriptOnce(45, {{L"short_text", L"short"}, {L"second_wide", 0x2'0000'0003}});
    EXPECT_EQ(Run(kRequestSignIn), kResultSuccess);
    EXPECT_EQ(LoginRequests().back()[L"fields"][L"passport"].AsString(), kPassport);

    const Session session = client_.GetSession();
    EXPECT_THAT(session, testing::FieldsAre(kLoginStatusSignedIn, kPassport, 1u, 9u, 3600s, testing::_, L""));
    EXPECT_EQ(session.old_fashion_info.short_text.Get(), L"short");
    EXPECT_EQ(session.old_fashion_info.second_wide_value, 0x2'0000'0003u);
    EXPECT_THAT(log_.Text(), testing::AllOf(HasSubstr(L"SetLoginStatus"), Not(HasSubstr(L"-passport"))));

    EXPECT_EQ(Run(kRequestSessionLogin), kResultFailed) << "somebody is signed in already";
    EXPECT_EQ(client_.GetSession().session_value, 9u);
}

TEST_F(SsoClient, RefusedLoginsGiveMappedResults)
{
    const std::pair<int32_t, int32_t> cases[] = {{20012, 20006}, {20014, 20015}, {20035, 20010},
                                                 {20025, 20025}, {20004, 20000}, {1, 20000}};
    for (const auto& [code, result] : cases)
    {
        ScriptLogin({{L"reply", JsonObject{{L"result", code}}}, {L"times", 2}});
        EXPECT_EQ(Run(kRequestSignIn), result) << code;
        EXPECT_EQ(Run(kRequestSessionLogin), result) << code;
    }

    ScriptOnce(11, {{L"passport", L""}});
    EXPECT_EQ(Run(kRequestSignIn), kResultFailed);
    EXPECT_EQ(client_.GetSession().status, kLoginStatusSignedOut);

    ScriptOnce(11, {{L"account_flags", 2}});
    EXPECT_EQ(Run(kRequestSignIn), kResultAccountFlagged);
    EXPECT_EQ(client_.GetSession().status, kLoginStatusFlagged);
}

TEST_F(SsoClient, EveryOtherKindOfRequestEndsToo)
{
    EXPECT_EQ(Run(kRequestSignOut), kResultSuccess);
    EXPECT_EQ(LastRequest(), R"({"code":53,"fields":{"version":2,"passport":"old-passport","game_code":7}})");
    EXPECT_EQ(client_.Execute(NewRequest(kRequestGameToken)).token, kGameToken);
    EXPECT_EQ(Run(kRequestReserved), kResultFailed);
    EXPECT_THAT(log_.Text(), HasSubstr(L"invalid request,request type=2"));

    const RequestPtr used = NewRequest(kRequestSignOut);
    used->status = RequestStatus::kRequestSent;
    EXPECT_EQ(client_.Execute(used).result, kResultFailed);
    EXPECT_EQ(LoginRequests().size(), 2u);
}

TEST_F(SsoClient, SessionSurvivesThreeFailedUpdatesInARowButNotFour)
{
    const auto refuse = [](int times) {
        ScriptLogin({{L"code", 24}, {L"reply", JsonObject{{L"result", 20012}}}, {L"times", times}});
    };
    ScriptOnce(24, {{L"interval", 1}});
    refuse(3);
    ScriptOnce(24, {{L"interval", 1}, {L"passport", L"renewed"}});
    ScriptLogin({{L"code", 24}, {L"raw", L""}, {L"then", L"close"}, {L"times", 1}});
    refuse(3);

    ASSERT_EQ(Run(kRequestSessionLogin), kResultSuccess);
    ASSERT_TRUE(WaitForAny({signed_out_}, kPatience));
    EXPECT_EQ(client_.GetSession().status, kLoginStatusSignedOut);
    EXPECT_EQ(client_.GetPassport(), L"");
    EXPECT_EQ(client_.GetLogoutReason(), 20015);

    const JsonArray requests = LoginRequests();
    ASSERT_GE(requests.size(), 2u + 3 + 1 + 4);
    EXPECT_EQ(requests.front()[L"fields"][L"login"].AsInt(), 1);
    EXPECT_EQ(requests[9][L"fields"].ToUtf8(), R"({"version":2,"login":0,"value":0,"text":"","passport":"renewed"})");
}

TEST_F(SsoClient, UpdatesThatNobodyAnswersCountAsFailed)
{
    ScriptOnce(24, {{L"interval", 1}});
    ScriptLogin({{L"code", 24}, {L"raw", L""}});
    ASSERT_EQ(Run(kRequestSessionLogin), kResultSuccess);

    client_.SetReplyWait(100ms);
    ASSERT_TRUE(WaitForAny({signed_out_}, kPatience));
    EXPECT_EQ(client_.GetLogoutReason(), kLogoutConnectionClosed);
}

} // namespace
} // namespace qel::test

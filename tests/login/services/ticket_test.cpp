#include "login/services/ticket.h"

#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "login/login_rig.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel::test {
namespace {

class Ticket : public testing::Test
{
protected:
    void SetUp() override
    {
        sandbox::PointSettingsHere();
        LoadTexts();
    }

    static std::wstring General(int code) { return Format(LoadString(Text::TicketFailed), code); }
    std::wstring Issue(const std::wstring& token = L"web-token") { return IssueTicketByWebToken(token, L"9", prompt_); }

    MockPrompt prompt_;
};

TEST_F(Ticket, IsIssuedForAWebTokenOverValidatedTls)
{
    sandbox::OverrideSetting(L"PublicApiUrl", sandbox::StartTls(sandbox::Certificate::Trusted));
    EXPECT_EQ(IssueTicketByWebToken(L"a.b+c", LR"(게임", "x": "\)", prompt_), LR"(sandbox-ticket-게임", "x": "\)");

    const sandbox::Request request = sandbox::Requests().at(0);
    EXPECT_EQ(request.body, R"({"gid": "게임\", \"x\": \"\\"})");
    EXPECT_EQ(request.headers.at(L"x-uvo-web-token"), L"a.b+c");
    EXPECT_EQ(request.headers.at(L"content-type"), L"application/json");
}

TEST_F(Ticket, SuccessWithoutATicketIsSilent)
{
    for (const wchar_t* body : {L"", L"not JSON", LR"({"ticket": 123})", L"[]"})
    {
        sandbox::Call("answer_tickets", {{L"status", 200}, {L"body", body}});
        EXPECT_EQ(Issue(), L"");
    }
}

TEST_F(Ticket, RefusalsAreExplained)
{
    const auto text = [](uint32_t number) { return LoadString(Text{number}); };
    const std::tuple<int, int, std::wstring> cases[] = {
        {401, -9, text(40051)},   {401, -22, text(40052)},  {401, 14, text(40058)},   {401, 1204, text(40053)},
        {401, 1301, text(40059)}, {401, 1900, text(40060)}, {401, 2003, text(40061)}, {401, 2012, text(40054)},
        {401, 2013, text(40062)}, {401, 2019, text(40062)}, {401, 2020, text(40055)}, {401, 2403, text(40056)},
        {401, 2999, text(40057)}, {403, 18, text(40063)},   {401, 18, General(18)},   {403, -9, General(-9)},
    };
    for (const auto& [status, code, message] : cases)
    {
        sandbox::Call("refuse_tickets", {{L"status", status}, {L"code", code}});
        EXPECT_CALL(prompt_, ShowMessage(message));
        EXPECT_EQ(Issue(), L"");
        testing::Mock::VerifyAndClearExpectations(&prompt_);
    }

    EXPECT_CALL(prompt_, ShowMessage(General(0))).Times(3);
    for (const char* body : {"<html>", R"({"error": 14})", R"({"error": {"code": "14"}})"})
        ReportTicketError(401, body, prompt_);
}

TEST_F(Ticket, WebTokenIsNotSentUnsafely)
{
    EXPECT_CALL(prompt_, ShowMessage(General(0))).Times(4);
    EXPECT_EQ(Issue(L"token\r\nX-Injected: 1"), L"");
    EXPECT_EQ(Issue(L"token\x01"), L"");

    // This address would reach the sandbox, but doesn't count as loopback.
    for (const std::wstring& api :
         {ReplaceFirst(sandbox::Url(), L"127.0.0.1", L"0.0.0.0"), sandbox::StartTls(sandbox::Certificate::Untrusted)})
    {
        sandbox::OverrideSetting(L"PublicApiUrl", api);
        EXPECT_EQ(Issue(), L"");
    }
    EXPECT_TRUE(sandbox::Requests().empty());
}

} // namespace
} // namespace qel::test

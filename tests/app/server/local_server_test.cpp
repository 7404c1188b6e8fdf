#include "app/server/routes.h"
#include "foundation/json/json.h"
#include "foundation/net/http_client.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "services/report/log_reporter.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/result.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::EndsWith;

constexpr std::string_view kStatus = R"({"product" : "QEL", "status" : "running"})";

/// All prefixes share this machine's ports, so the rig gives each case one of its own.
uint32_t GameOnOwnPort()
{
    const std::optional<uint16_t> port = ParseNumber<uint16_t>(RigVariable(L"QEL_LOCAL_PORT"));
    EXPECT_TRUE(port && *port != 0);
    return MAKELONG(port.value_or(0), 2);
}

/// Empty without an answer.
std::optional<HttpAnswer> Ask(uint32_t game_code, std::wstring path, std::vector<HttpHeader> headers = {},
                              Milliseconds patience = 60s)
{
    CHTTPClient client;
    EXPECT_TRUE(client.Open({.timeout = patience}) &&
                client.Connect(*ParseUrl(Format(L"http://127.0.0.1:%u", GetLocalServerPort(game_code)))));
    Result<HttpAnswer> response = client.SendRequest({.path = std::move(path), .headers = std::move(headers)});
    return response ? std::optional(std::move(*response)) : std::nullopt;
}

/// The body of a successful answer; empty without one.
std::string Fetch(uint32_t game_code, std::wstring path, std::vector<HttpHeader> headers = {})
{
    const std::optional<HttpAnswer> response = Ask(game_code, std::move(path), std::move(headers));
    return response && response->status == http_status::kOk ? std::string(response->Utf8Text()) : std::string();
}

TEST(LocalServer, ThePortIsTheLowHalfOfTheGameCode)
{
    EXPECT_EQ(GetLocalServerPort(0x40001), 1);
    EXPECT_EQ(GetLocalServerPort(0x10000), 19999);
}

TEST(LocalServer, AnswersItsRoutesAloneAndOutlivesOddRequests)
{
    const uint32_t game = GameOnOwnPort();
    HTTPServer server;
    ASSERT_TRUE(StartLocalServer(server, game, RouteSet::Status));

    // A request that no route takes is still answered, so that neither the page nor the service waits on it.
    for (const wchar_t* path : {L"/qel/status/x", L"/qel/status/?a=1"})
    {
        const std::optional<HttpAnswer> answer = Ask(game, path);
        EXPECT_EQ(answer ? answer->status : 0, http_status::kNotFound) << path;
    }
    // Not registered in this run, so the service has nobody to give it to.
    EXPECT_FALSE(Ask(game, L"/getpcinfo", {}, 1s).has_value());
    EXPECT_EQ(Fetch(game, L"/qel/status/", {{L"X-Padding", std::wstring(7'000, L'x')}}), kStatus);
    EXPECT_EQ(Fetch(game, L"/qel/status/"), kStatus);
}

TEST(LocalServer, ATakenPortIsAStepButNoErrorAndAStoppedServerFreesIt)
{
    const uint32_t game = GameOnOwnPort();
    {
        HTTPServer first;
        HTTPServer second;
        ASSERT_TRUE(StartLocalServer(first, game, RouteSet::Status));
        EXPECT_FALSE(StartLocalServer(second, game, RouteSet::Status));
        EXPECT_EQ(CQELLogReporter::GetInstance().GetStep(), Step::LocalServerFailed);

        // The log names the call that failed, with its error.
        HTTPServer late;
        late.AddRoute(L"/qel/status/", {});
        ASSERT_TRUE(late.Initialize(GetLocalServerPort(game)));
        const Result<> run = late.Run();
        EXPECT_EQ(WhyNot(run), L"HttpAddUrl");
        EXPECT_NE(ErrorOf(run), 0u);
    }
    HTTPServer third;
    ASSERT_TRUE(StartLocalServer(third, game, RouteSet::Status));
    EXPECT_EQ(Fetch(game, L"/qel/status/"), kStatus);
}

TEST(LocalServer, DescribesTheMachine)
{
    FakeMachine machine;
    machine.drives = {{L'C', DRIVE_FIXED}, {L'D', DRIVE_FIXED}};
    machine.free_space = 21 * kMiB - 1;
    const std::string body = PcInfoRoute().body;
    EXPECT_THAT(body, EndsWith(R"( ], "DiskFree" : [ "C:\\20MB", "D:\\20MB" ]})"));
    EXPECT_TRUE(JsonValue::Parse(body));

    machine.drives->clear();
    EXPECT_THAT(PcInfoRoute().body, EndsWith(R"("DiskFree" : [  ]})"));
    EXPECT_EQ(MachineIdRoute(74244).body, "{}");
}

} // namespace
} // namespace qel::test

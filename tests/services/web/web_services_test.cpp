#include "foundation/xml/xml_node.h"
#include "services/report/core_report.h"
#include "services/web/ajax_connector.h"
#include "services/web/launcher_api.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

TEST(LauncherApi, HandsBackStatusAndText)
{
    sandbox::OverrideSetting(L"LauncherApiUrl", sandbox::StartTls(sandbox::Certificate::Trusted));
    sandbox::Serve(L"/game-info/7_01", "{\"name\":\"게임\"}");
    sandbox::Inject(L"/game-info/8", L"status", {{L"status", 204}});
    sandbox::Inject(L"/game-maintenance-info/0", L"status", {{L"status", 404}});

    const auto fields = [](const Result<HttpAnswer>& result) {
        return result ? std::tuple(result->status, result->Text()) : std::tuple(0u, std::wstring(L"failed"));
    };
    EXPECT_EQ(fields(LauncherApiGetGameInfo(L"7_01?unsent")), std::tuple(200u, L"{\"name\":\"게임\"}"));
    EXPECT_EQ(sandbox::Requests().at(0).target, L"/game-info/7_01");
    EXPECT_EQ(fields(LauncherApiGetGameInfo(L"8")), std::tuple(204u, L""));
    EXPECT_EQ(fields(LauncherApiGetMaintenanceInfo(0)), std::tuple(404u, L"<html><body>Error 404</body></html>"));

    sandbox::Inject(L"/game-info/7_01", L"cut", {{L"after", 5}});
    const Result<HttpAnswer> cut = LauncherApiGetGameInfo(L"7_01");
    ASSERT_FALSE(cut);
    EXPECT_NE(cut.Why().detail, 0u);
}

TEST(LauncherApi, PostsAnyPatchLocationAsJson)
{
    sandbox::PointSettingsHere();
    const std::wstring location = L"http://a/\"b\\가";
    EXPECT_EQ(LauncherApiPostPatchUrl(123, location)->status, 200u);
    EXPECT_EQ(LauncherApiGetPatchUrl(123)->Text(), location);

    const sandbox::Request post = sandbox::Requests().at(0);
    EXPECT_EQ(post.body, R"({"patchData" : "http://a/\"b\\가"})");
    EXPECT_EQ(post.headers.at(L"content-type"), L"application/json");
}

TEST(AjaxConnector, ParsesOrSaysWhyNot)
{
    using namespace std::string_literals;
    const std::wstring url = sandbox::Serve(L"/a.xml", "\xEF\xBB\xBF<a>b\0c</a>"s);

    CSimpleAjaxConnector connector;
    ASSERT_TRUE(connector.Request(url, CSimpleAjaxConnector::ByteOrderMark::Skip));
    EXPECT_EQ(connector.Root()->GetText(), L"b c");

    EXPECT_EQ(connector.Request(sandbox::Url(L"/missing")).Why().what, L"ErrorCode = 0, Status Code = 404");
    EXPECT_EQ(connector.Root(), nullptr);
    EXPECT_EQ(connector.Request(url).Why().what, L"Parse Xml Failed");
}

TEST(CoreReport, IsSentWithoutWaitingForTheHost)
{
    sandbox::PointSettingsHere();
    sandbox::Inject(L"*", L"silence");
    SendCoreReport(123, L"generatemid&result=-2");

    ASSERT_TRUE(WaitUntil([] { return !sandbox::Requests().empty(); }));
    const sandbox::Request request = sandbox::Requests().at(0);
    EXPECT_EQ(request.target, L"/ifc/qelcore.aspx?gc=123&type=generatemid&result=-2");
    EXPECT_EQ(request.headers.at(L"user-agent"), L"QEL_CORE");
}

} // namespace
} // namespace qel::test

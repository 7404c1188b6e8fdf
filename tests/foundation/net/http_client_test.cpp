#include "foundation/net/http_client.h"

#include "foundation/base/thread.h"
#include "foundation/net/winhttp_client.h"
#include "foundation/text/format.h"
#include "support/files.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

const std::string kFile = Noise(3 * kMiB + 17);

/// Small enough to come with the head of its answer.
const std::string kSmallFile = Noise(5000);

std::optional<std::string> BodyOf(HttpClientBase& client)
{
    const std::optional<Bytes> body = client.ReadAll();
    return body ? std::optional(std::string(AsText(*body))) : std::nullopt;
}

/// As the patch engine reads a body: a block at a time. With a cancel event, each next block is read on a pool thread
/// while the caller has the last.
std::optional<std::string> ReadInBlocks(HttpClientBase& client)
{
    std::string body;
    while (const std::optional<ByteView> block = client.Read(256 * kKiB))
    {
        if (block->empty())
            return body;
        body += AsText(*block);
    }
    return std::nullopt;
}

enum class Stack
{
    WinInet,
    WinHttp,
};

/// What both stacks promise.
class EitherStack : public testing::TestWithParam<Stack>
{
protected:
    HttpClientBase& Client()
    {
        return GetParam() == Stack::WinInet ? static_cast<HttpClientBase&>(wininet_) : winhttp_;
    }

    bool Get(const std::wstring& address, const TransferOptions& options = {})
    {
        const Url url = ParseUrl(address).value();
        winhttp_.Close();
        if (GetParam() == Stack::WinHttp)
            return winhttp_.Open(options) && winhttp_.Get(url);
        return wininet_.Open(options) && wininet_.Connect(url) && wininet_.Get(url.PathAndQuery());
    }

    std::optional<std::string> Fetch(const std::wstring& address, const TransferOptions& options = {})
    {
        return Get(address, options) ? BodyOf(Client()) : std::nullopt;
    }

private:
    CHTTPClient wininet_;
    CWinHTTPClient winhttp_;
};

INSTANTIATE_TEST_SUITE_P(Http, EitherStack, testing::Values(Stack::WinInet, Stack::WinHttp),
                         [](const auto& info) { return info.param == Stack::WinInet ? "WinInet" : "WinHttp"; });

TEST_P(EitherStack, GivesHeadAndBody)
{
    const std::wstring url = sandbox::Serve(L"/a.bin", kFile);
    sandbox::SetLastModified(L"/a.bin", 1'000'000'000);

    EXPECT_TRUE(Fetch(url + L"?v=1") == kFile);
    EXPECT_EQ(Client().QueryStatusCode(), 200u);
    EXPECT_EQ(Client().QueryContentLength(), kFile.size());
    const SYSTEMTIME time = Client().QueryLastModified().value();
    EXPECT_EQ(std::tuple(time.wYear, time.wMonth, time.wDay, time.wHour, time.wSecond), std::tuple(2001, 9, 9, 1, 40));
    EXPECT_EQ(sandbox::Requests().at(0).target, L"/a.bin?v=1");

    sandbox::Inject(L"/a.bin", L"no_length");
    EXPECT_TRUE(Fetch(url) == kFile);
    EXPECT_EQ(Client().QueryContentLength(), std::nullopt);

    // Neither stack tells a cut chunked body from a whole one, so neither is counted against a length. A reset reaches
    // a stack as an error or as an ordinary end, as the moment falls: either way nothing of it counts as whole.
    sandbox::ClearFaults();
    for (const auto& [kind, after] : {std::pair(L"chunked", 1000), {L"chunked_cut", 1000}, {L"chunked_reset", 0}})
    {
        sandbox::Inject(L"/a.bin", kind, {{L"after", after}, {L"times", 1}});
        const bool answered = Get(url) && BodyOf(Client()).has_value();
        EXPECT_TRUE(answered || std::wstring_view(kind) == L"chunked_reset") << kind;
        if (answered)
        {
            EXPECT_EQ(Client().Answer({}).length, std::nullopt) << kind;
        }
    }
    ASSERT_TRUE(Fetch(url));
    EXPECT_EQ(Client().Answer({}).length, kFile.size());

    EXPECT_TRUE(Get(sandbox::Url(L"/missing")));
    EXPECT_EQ(Client().QueryStatusCode(), 404u);
    EXPECT_FALSE(Get(sandbox::kDeadUrl));
    EXPECT_EQ(Client().QueryStatusCode(), 0u);
    EXPECT_EQ(Client().LastError(), CHTTPClient::kErrorCannotConnect);
}

TEST_P(EitherStack, NeverTakesABrokenAnswerForAWholeOne)
{
    for (const std::string& file : {kFile, kSmallFile})
    {
        const std::wstring url = sandbox::Serve(L"/a.bin", file);
        const std::pair<const wchar_t*, size_t> kFaults[] = {{L"drop", 0},    {L"cut", 0},   {L"cut", file.size() - 1},
                                                             {L"silence", 0}, {L"stall", 0}, {L"stall", 1000}};
        const Event cancel;
        for (const auto& [kind, after] : kFaults)
        {
            sandbox::Inject(L"/a.bin", kind, {{L"after", after}});
            EXPECT_FALSE(Fetch(url, {500ms}).has_value()) << kind << ' ' << after << " of " << file.size();
            EXPECT_NE(Client().LastError(), 0u);
            EXPECT_FALSE(Get(url, {500ms, cancel.Handle()}) && ReadInBlocks(Client()).has_value())
                << kind << ' ' << after << " of " << file.size() << ", in blocks";
            EXPECT_NE(Client().LastError(), 0u);
            sandbox::ClearFaults();
        }
        EXPECT_TRUE(Fetch(url) == file);
        EXPECT_TRUE(Get(url, {500ms, cancel.Handle()}) && ReadInBlocks(Client()) == file);
    }
}

TEST_P(EitherStack, ReadsASmallBodyInAnySlices)
{
    const std::wstring url = sandbox::Serve(L"/a.bin", kSmallFile);
    ASSERT_TRUE(Get(url));
    std::string body(AsText(Client().Read(1).value()));
    body += AsText(Client().Read(999).value());
    body += BodyOf(Client()).value();
    EXPECT_EQ(body, kSmallFile);
    EXPECT_THAT(Client().Read().value(), IsEmpty());
}

TEST_P(EitherStack, SilenceIsATimeOut)
{
    sandbox::Inject(L"*", L"silence");
    EXPECT_FALSE(Get(sandbox::Url(L"/a.bin"), {500ms}));
    EXPECT_EQ(Client().LastError(), CHTTPClient::kErrorTimeout);
}

TEST_P(EitherStack, CancelEndsAStalledTransfer)
{
    // A stall in a large body comes after the head; a small body is read with its head.
    const std::tuple<std::wstring, const std::string&, bool> kCases[] = {
        {L"silence", kFile, false}, {L"stall", kFile, true}, {L"stall", kSmallFile, false}};
    for (const auto& [kind, file, after_head] : kCases)
    {
        const std::wstring path = Format(L"/%s%zu", kind, file.size());
        const std::wstring url = sandbox::Serve(path, file);
        sandbox::Inject(path, kind, {{L"after", 1000}});

        const Event cancel;
        const Event answered;
        Thread canceller;
        ASSERT_TRUE(canceller.Start([&] {
            EXPECT_TRUE(WaitUntil([&] { return after_head ? answered.IsSet() : !sandbox::Requests(path).empty(); }));
            cancel.Set();
        }));

        // Only the cancel can end this.
        if (Get(url, {1h, cancel.Handle()}))
        {
            answered.Set();
            EXPECT_FALSE(Client().ReadAll());
        }
        EXPECT_EQ(Client().LastError(), ERROR_CANCELLED);
        canceller.Join();

        // The abandoned call now gets its bytes, which must not disturb the next request.
        sandbox::ClearFaults();
        cancel.Reset();
        EXPECT_TRUE(Fetch(url, {1h, cancel.Handle()}) == file);
    }
}

TEST_P(EitherStack, CancelEndsTheReadOfTheNextBlock)
{
    const std::wstring url = sandbox::Serve(L"/a.bin", kFile);
    sandbox::Inject(L"/a.bin", L"stall", {{L"after", 300 * kKiB}});
    const Event cancel;
    ASSERT_TRUE(Get(url, {1h, cancel.Handle()}));
    ASSERT_THAT(Client().Read(256 * kKiB).value(), Not(IsEmpty()));
    cancel.Set();
    EXPECT_FALSE(Client().Read(256 * kKiB));
    EXPECT_EQ(Client().LastError(), ERROR_CANCELLED);

    // The read that was abandoned must disturb neither the next request nor its buffers.
    sandbox::ClearFaults();
    cancel.Reset();
    EXPECT_TRUE(Get(url, {1h, cancel.Handle()}) && ReadInBlocks(Client()) == kFile);
}

TEST_P(EitherStack, ValidatesCertificates)
{
    sandbox::Serve(L"/a", "secret");
    const std::wstring trusted = sandbox::StartTls(sandbox::Certificate::Trusted);
    const std::wstring untrusted = sandbox::StartTls(sandbox::Certificate::Untrusted);
    const std::wstring other_name = L"https://127.0.0.1" + trusted.substr(trusted.rfind(L':'));

    EXPECT_FALSE(Get(untrusted + L"/a"));
    EXPECT_FALSE(Get(other_name + L"/a"));
    EXPECT_THAT(sandbox::Requests(), IsEmpty());
    EXPECT_EQ(Fetch(trusted + L"/a"), "secret");
}

TEST_P(EitherStack, FollowsRedirectsButNeverOutOfHttps)
{
    const std::wstring plain = sandbox::Serve(L"/dir/a", "moved");
    const std::wstring secure = sandbox::StartTls(sandbox::Certificate::Trusted);
    sandbox::Inject(L"/down", L"redirect", {{L"location", plain}});
    sandbox::Inject(L"/up", L"redirect", {{L"location", secure + L"/dir/near"}});
    sandbox::Inject(L"/dir/near", L"redirect", {{L"location", L"/dir/a"}});

    EXPECT_FALSE(Get(secure + L"/down") && http_status::IsAccepted(Client().QueryStatusCode()));
    EXPECT_THAT(sandbox::Requests(L"/dir/a"), IsEmpty());
    EXPECT_EQ(Fetch(sandbox::Url(L"/up")), "moved");

    sandbox::Inject(L"/loop", L"redirect", {{L"location", L"/loop"}});
    EXPECT_FALSE(Get(sandbox::Url(L"/loop")));
}

class WinInetClient : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(client_.Open() && client_.Connect(ParseUrl(sandbox::Url()).value())); }

    CHTTPClient client_;
};

TEST_F(WinInetClient, ResumesWhetherOrNotTheServerHonoursRanges)
{
    constexpr size_t kOffset = kMiB + 1000;
    sandbox::Serve(L"/dir/a.bin", kFile);
    sandbox::Inject(L"*", L"ignore_range", {{L"skip", 1}});
    client_.SetBasePath(L"dir/");

    for (const uint32_t status : {206u, 200u})
    {
        ASSERT_TRUE(client_.GetFrom(L"/a.bin", kOffset));
        EXPECT_EQ(client_.QueryStatusCode(), status);
        EXPECT_EQ(client_.QueryContentLength(), kFile.size() - kOffset);
        EXPECT_TRUE(BodyOf(client_) == kFile.substr(kOffset));
    }

    const sandbox::Request request = sandbox::Requests().at(0);
    EXPECT_EQ(request.target, L"/dir/a.bin");
    EXPECT_EQ(request.headers.at(L"range"), L"bytes=1049576-");
    EXPECT_EQ(request.headers.at(L"user-agent"), L"ZorunHttpClient");
}

TEST_F(WinInetClient, TakesNothingElseForTheRange)
{
    sandbox::Serve(L"/a", "0123456789");
    EXPECT_FALSE(client_.GetFrom(L"missing", 1));
    EXPECT_EQ(client_.QueryStatusCode(), 404u);
    EXPECT_FALSE(client_.GetFrom(L"a", 11));

    sandbox::Inject(L"/a", L"wrong_range", {{L"after", 2}, {L"times", 1}});
    EXPECT_FALSE(client_.GetFrom(L"a", 5));
    sandbox::Inject(L"/a", L"ignore_range");
    EXPECT_FALSE(client_.GetFrom(L"a", 11));
    EXPECT_FALSE(client_.Read());
}

TEST_F(WinInetClient, HeadThenGetShareAConnection)
{
    sandbox::Serve(L"/a", "0123456789");
    ASSERT_TRUE(client_.Head(L"a"));
    EXPECT_EQ(client_.QueryContentLength(), 10u);
    EXPECT_EQ(BodyOf(client_), "");
    ASSERT_TRUE(client_.Get(L"a"));
    EXPECT_EQ(AsText(client_.Read(4).value()), "0123");

    const std::vector<sandbox::Request> requests = sandbox::Requests();
    ASSERT_THAT(requests, SizeIs(2));
    EXPECT_EQ(requests[0].connection, requests[1].connection);
}

TEST_F(WinInetClient, SendsTheGetWithTheHeadOnlyForAFileThatIsThere)
{
    sandbox::Serve(L"/a", "0123456789");
    sandbox::Serve(L"/b", "abc");
    ASSERT_TRUE(client_.HeadThenGet(L"a"));
    EXPECT_EQ(client_.QueryContentLength(), 10u);
    EXPECT_THAT(client_.Read().value(), IsEmpty());
    ASSERT_TRUE(client_.Get(L"a"));
    EXPECT_EQ(BodyOf(client_), "0123456789");

    // Any other request drops the GET that came along; a missing file gets none.
    ASSERT_TRUE(client_.HeadThenGet(L"a"));
    ASSERT_TRUE(client_.Get(L"b"));
    EXPECT_EQ(BodyOf(client_), "abc");
    ASSERT_TRUE(client_.HeadThenGet(L"missing"));
    EXPECT_EQ(client_.QueryStatusCode(), 404u);
    ASSERT_TRUE(client_.Get(L"missing"));
    EXPECT_EQ(client_.QueryStatusCode(), 404u);

    std::vector<std::wstring> sent;
    for (const sandbox::Request& request : sandbox::Requests())
        sent.push_back(request.method + L' ' + request.path);
    EXPECT_THAT(sent, testing::ElementsAre(L"HEAD /a", L"GET /a", L"HEAD /a", L"GET /a", L"GET /b", L"HEAD /missing",
                                           L"GET /missing"));
    EXPECT_EQ(sandbox::Requests()[0].connection, sandbox::Requests()[1].connection);
}

TEST(WinInetClientAhead, SendsTheNextFilesRequestsWhileTheLastOneIsReadAndTakesTheirAnswer)
{
    sandbox::Serve(L"/a", "0123456789");
    sandbox::Serve(L"/b", "abc");
    sandbox::Serve(L"/c", "cc");
    const Event cancel;
    CHTTPClient client;
    ASSERT_TRUE(client.Open({30s, cancel.Handle()}) && client.Connect(ParseUrl(sandbox::Url()).value()));
    const auto sent = [] {
        std::vector<std::wstring> requests;
        for (const sandbox::Request& request : sandbox::Requests())
            requests.push_back(request.method + L' ' + request.path);
        return requests;
    };

    // The requests for b travel while a's answer is read, which they leave as it was.
    ASSERT_TRUE(client.HeadThenGet(L"a"));
    client.HeadThenGetAhead(L"b");
    ASSERT_TRUE(WaitUntil([&] { return sent().size() == 4; }));
    ASSERT_TRUE(client.Get(L"a"));
    EXPECT_EQ(BodyOf(client), "0123456789");
    ASSERT_TRUE(client.HeadThenGet(L"b"));
    EXPECT_EQ(client.QueryContentLength(), 3u);
    ASSERT_TRUE(client.Get(L"b"));
    EXPECT_EQ(BodyOf(client), "abc");

    // Another request drops them, and a missing file gets no GET.
    client.HeadThenGetAhead(L"b");
    ASSERT_TRUE(client.HeadThenGet(L"c") && client.Get(L"c"));
    EXPECT_EQ(BodyOf(client), "cc");
    client.HeadThenGetAhead(L"missing");
    ASSERT_TRUE(client.HeadThenGet(L"missing"));
    EXPECT_EQ(client.QueryStatusCode(), 404u);

    // What was dropped went on its way beside what came after it.
    ASSERT_TRUE(WaitUntil([&] { return sent().size() == 9; }));
    const std::vector<std::wstring> requests = sent();
    EXPECT_THAT(std::vector(requests.begin(), requests.begin() + 4),
                testing::ElementsAre(L"HEAD /a", L"GET /a", L"HEAD /b", L"GET /b"));
    EXPECT_THAT(std::vector(requests.begin() + 4, requests.end()),
                testing::UnorderedElementsAre(L"HEAD /b", L"GET /b", L"HEAD /c", L"GET /c", L"HEAD /missing"));
}

TEST_F(WinInetClient, SendsARequestAsGivenAndRefusesLineBreaks)
{
    sandbox::Serve(L"/api", std::string("yes\0rest", 8));
    EXPECT_FALSE(client_.SendRequest({.path = L"api", .headers = {{L"X-Token", L"a\r\nEvil: 1"}}}));
    EXPECT_FALSE(client_.SendRequest({.path = L"api", .headers = {{L"X\nY", L"a"}}}));
    EXPECT_THAT(sandbox::Requests(), IsEmpty());

    const auto response =
        client_.SendRequest({L"POST", L"api", {{L"User-Agent", L"Mine"}, {L"X-Token", L"t"}}, {'{', '}'}});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Utf8Text(), "yes");
    const sandbox::Request request = sandbox::Requests().at(0);
    EXPECT_EQ(request.body, "{}");
    EXPECT_EQ(request.headers.at(L"user-agent"), L"Mine");
    EXPECT_EQ(request.headers.at(L"x-token"), L"t");
}

TEST_F(WinInetClient, KeepsHeadersFromAnotherHost)
{
    const std::wstring url = sandbox::Serve(L"/there", "");
    sandbox::Inject(L"/here", L"redirect", {{L"location", L"http://localhost" + url.substr(url.rfind(L':'))}});
    ASSERT_TRUE(client_.SendRequest({.path = L"here", .headers = {{L"X-Token", L"t"}}}));
    EXPECT_FALSE(sandbox::Requests(L"/there").at(0).headers.contains(L"x-token"));
}

TEST(HttpClients, MustBeOpenedOnce)
{
    CHTTPClient wininet;
    EXPECT_FALSE(wininet.Connect(Url{.host = L"localhost"}));
    EXPECT_EQ(wininet.ErrorText(), L"Session not initialized!");
    EXPECT_FALSE(wininet.Get(L"a"));

    CWinHTTPClient winhttp;
    EXPECT_FALSE(winhttp.Get(Url{.host = L"localhost"}));
    EXPECT_TRUE(winhttp.Open());
    EXPECT_FALSE(winhttp.Open());
}

} // namespace
} // namespace qel::test

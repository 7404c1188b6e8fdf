#include "foundation/net/download.h"

#include "foundation/codec/checksum.h"
#include "foundation/files/file.h"
#include "foundation/net/remote_file.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/result.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::EndsWith;
using testing::SizeIs;
using testing::StartsWith;

const std::string kNew = Noise(2 * kMiB + 5);

class Download : public testing::Test
{
protected:
    Download() { Put(target_, "old"); }

    bool FolderHoldsOnly(const std::string& content) { return ReadTree(folder_.Path()) == Tree{{L"a.dll", content}}; }

    const TempFolder folder_;
    const std::wstring target_ = folder_ / L"a.dll";
};

TEST_F(Download, ReplacesEvenAReadOnlyTarget)
{
    const std::pair<std::string, Packing> kTransfers[] = {
        {kNew, Packing::Plain}, {Gzip(kNew), Packing::Gzip}, {kNew, Packing::Gzip}};
    for (const auto& [served, packing] : kTransfers)
    {
        Put(target_, "old");
        SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(WhyNot(DownloadAndReplaceFile(sandbox::Serve(L"/a", served), target_, packing)), L"");
        EXPECT_TRUE(FolderHoldsOnly(kNew));
    }
}

TEST_F(Download, AFaultLeavesTheTargetAsItWas)
{
    const std::string packed = Gzip(kNew);
    const std::wstring url = sandbox::Serve(L"/a", packed);
    const struct
    {
        const wchar_t* kind;
        JsonObject options;
        std::wstring error;
    } kFaults[] = {
        {L"status", {{L"status", 404}}, L"Invalid HttpStatus - " + url + L":404"},
        {L"status", {{L"status", 500}}, L"Invalid HttpStatus - " + url + L":500"},
        {L"status", {{L"status", 304}}, L"Invalid HttpStatus - " + url + L":304"},
        {L"wrong_range", {{L"after", 5}}, L"Invalid HttpStatus - " + url + L":206"},
        {L"cut", {{L"after", kMiB + 1}}, L"RemoteFile Read Fail - " + url},
        {L"drop", {}, L"AtlHttp Navigate Fail - " + url},
    };
    for (const auto& [kind, options, error] : kFaults)
    {
        sandbox::Inject(L"/a", kind, options);
        EXPECT_THAT(WhyNot(DownloadFile(url, target_)), StartsWith(error));
        EXPECT_THAT(WhyNot(DownloadAndReplaceFile(url, target_, Packing::Gzip)), StartsWith(error));
        EXPECT_TRUE(FolderHoldsOnly("old")) << error;
        sandbox::ClearFaults();
    }

    std::string damaged = packed;
    damaged[damaged.size() / 2] ^= 1;
    for (const std::string& broken :
         {packed.substr(0, packed.size() / 2), packed.substr(0, packed.size() - 1), damaged})
    {
        EXPECT_FALSE(DownloadAndReplaceFile(sandbox::Serve(L"/broken", broken), target_, Packing::Gzip));
        EXPECT_TRUE(FolderHoldsOnly("old"));
    }

    const File lock = File::Open(target_, File::Mode::Read);
    EXPECT_THAT(WhyNot(DownloadAndReplaceFile(url, target_, Packing::Gzip)), StartsWith(L"MoveFile : "));
    EXPECT_TRUE(FolderHoldsOnly("old"));
}

TEST_F(Download, FallsBackToTheSecondStackFromTheFirstByte)
{
    const std::wstring url = sandbox::Serve(L"/a", kNew);
    sandbox::Inject(L"/a", L"cut", {{L"after", kMiB + 1}, {L"agent", L"ZorunHttpClient"}});

    const std::wstring path = folder_ / L"new\\folder\\b";
    EXPECT_EQ(WhyNot(DownloadFile(url, path)), L"");
    EXPECT_TRUE(Contents(path) == kNew);
    EXPECT_EQ(sandbox::Requests().back().headers.at(L"user-agent"), L"ZorunWinHTTPClient");
}

TEST_F(Download, SaysWhyItCouldNotBegin)
{
    EXPECT_EQ(WhyNot(DownloadFile(L"ftp://a/b", target_)), L"Invalid URL - ftp://a/b");
    EXPECT_EQ(WhyNot(DownloadFile(sandbox::Url(), target_ + L"\\b")), L"Cannot Make Path(" + target_ + L"\\b)");

    const Event cancel;
    cancel.Set();
    EXPECT_FALSE(DownloadFile(sandbox::Serve(L"/a", "new"), target_, {.cancel = cancel.Handle()}));
    EXPECT_THAT(sandbox::Requests(), SizeIs(0));
}

TEST(RemoteFile, AsksFiveTimes)
{
    const std::wstring url = sandbox::Serve(L"/a", "12345");
    sandbox::SetLastModified(L"/a", 1'000'000'000);
    sandbox::Inject(L"/a", L"status", {{L"status", 404}, {L"times", 10}});

    EXPECT_EQ(WhyNot(GetRemoteFileLastModified(url)), url + L":404");
    EXPECT_THAT(sandbox::Requests(), SizeIs(5));
    EXPECT_FALSE(IsUrlAvailable(url));
    EXPECT_EQ(GetRemoteFileLastModified(url)->last_modified->wYear, 2001);
    EXPECT_THAT(sandbox::Requests(), SizeIs(11));

    EXPECT_TRUE(IsUrlAvailable(url));
    EXPECT_EQ(*GetRemoteFileSize(url), 5u);
    EXPECT_EQ(WhyNot(GetRemoteFileSize(L"ftp://a")), L"invalid - ftp://a");
    EXPECT_EQ(WhyNot(GetRemoteFileSize(sandbox::kDeadUrl)), sandbox::kDeadUrl);
}

TEST(RemoteFile, CopesWithMissingHeaders)
{
    const std::wstring url = sandbox::Serve(L"/a", "12345");
    sandbox::SetLastModified(L"/a", std::nullopt);
    sandbox::Inject(L"/a", L"no_length");

    // A time that the server didn't name is none: the clock would make every answer a new file.
    EXPECT_FALSE(GetRemoteFileLastModified(url)->last_modified.has_value());
    EXPECT_FALSE(GetRemoteFileSize(url));
}

TEST(RemoteFile, BytesAreWholeOrAbsent)
{
    const std::wstring url = sandbox::Serve(L"/a", kNew);
    EXPECT_TRUE(AsText(HttpGetBytes(url)) == kNew);

    sandbox::Inject(L"/a", L"status", {{L"times", 2}});
    const Result<HttpAnswer> page = HttpGetBytesEx(url);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 500u);
    EXPECT_THAT(std::string(AsText(page->body)), StartsWith("<html>"));
    EXPECT_THAT(HttpGetBytes(url), SizeIs(0));

    sandbox::Inject(L"/a", L"cut", {{L"after", kMiB + 1}});
    const Result<HttpAnswer> cut = HttpGetBytesEx(url);
    ASSERT_FALSE(cut);
    EXPECT_NE(cut.Why().detail, 0u);
}

TEST(RemoteFile, AWholeFileIsCountedOrOfTheSizeThatItsHeadGives)
{
    const std::wstring url = sandbox::Serve(L"/a", kNew);
    sandbox::SetLastModified(L"/a", 1'000'000'000);
    const RemoteFileHead head = *GetRemoteFileLastModified(url);
    const auto fetched = [&](std::optional<RemoteFileHead> given = std::nullopt) {
        const Result<HttpAnswer> answer = HttpGetWholeFile(url, given);
        return answer ? std::optional(std::string(AsText(answer->body))) : std::nullopt;
    };

    // Without a length, the head that is asked for next tells.
    for (const wchar_t* kind : {L"chunked", L"no_length"})
    {
        sandbox::Inject(L"/a", kind, {{L"times", 1}});
        EXPECT_TRUE(fetched() == kNew) << kind;
    }
    // A cut one, where that head says nothing or another size. A stack that saw the reset tries the other one.
    for (const auto& [kind, times] : {std::pair(L"chunked_cut", 1),
                                      {L"chunked_cut", 2},
                                      {L"no_length", 1},
                                      {L"no_length", 2},
                                      {L"chunked_reset", 3}})
    {
        sandbox::Inject(L"/a", kind, {{L"times", times}, {L"after", 1000}});
        EXPECT_EQ(fetched(), std::nullopt) << kind << ' ' << times;
        sandbox::ClearFaults();
    }

    // A head of another time speaks of another file; one of the same time must agree with a counted answer too.
    RemoteFileHead other = head;
    other.last_modified->wYear -= 1;
    sandbox::Inject(L"/a", L"no_length", {{L"times", 1}});
    EXPECT_EQ(fetched(other), std::nullopt);
    EXPECT_TRUE(fetched(other) == kNew);
    RemoteFileHead longer = head;
    *longer.size += 1;
    EXPECT_EQ(fetched(longer), std::nullopt);
    EXPECT_THAT(WhyNot(HttpGetWholeFile(url, longer)), EndsWith(L" bytes, of " + std::to_wstring(kNew.size() + 1)));

    // Nor does a head of the same size speak of the same file unless both name its time: behind one address, two
    // origins may serve two releases. Where nothing tells a length, the failure says so.
    sandbox::SetLastModified(L"/a", std::nullopt);
    const RemoteFileHead undated = *GetRemoteFileLastModified(url);
    ASSERT_EQ(undated.size, head.size);
    for (const RemoteFileHead& given : {head, undated})
    {
        sandbox::Inject(L"/a", L"no_length", {{L"times", 1}});
        const Result<HttpAnswer> answer = HttpGetWholeFile(url, given);
        ASSERT_FALSE(answer) << given.last_modified.has_value();
        EXPECT_EQ(answer.Why().result, ErrorResult::UntoldLength) << given.last_modified.has_value();
    }
    sandbox::SetLastModified(L"/a", 1'000'000'000);

    // Error statuses are answers; a page for a browser says so.
    sandbox::Inject(L"/a", L"status", {{L"status", 404}, {L"times", 1}});
    EXPECT_EQ(HttpGetWholeFile(url, std::nullopt)->status, 404u);
    sandbox::Inject(L"/a", L"status", {{L"status", 200}, {L"times", 1}});
    EXPECT_TRUE(HttpGetWholeFile(url, std::nullopt)->IsWebPage());
    EXPECT_FALSE(HttpGetWholeFile(url, std::nullopt)->IsWebPage());
    for (const auto& [type, is_page] : {std::pair(L"Text/HTML; charset=UTF-8", true),
                                        {L" application/xhtml+xml", true},
                                        {L"text/plain", false},
                                        {L"", false}})
        EXPECT_EQ(IsWebPageType(type), is_page) << type;
}

TEST(RemoteFile, FetchesShareOneConnection)
{
    const TempFolder folder;
    Put(folder / L"sub\\a", "content");
    const std::wstring url = sandbox::ServeFolder(L"/files", folder.Path()) + L"//sub/a";

    const Event cancel;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(AsText(HttpGetBytes(url, {.cancel = i % 2 ? cancel.Handle() : nullptr})), "content");

    const std::vector<sandbox::Request> requests = sandbox::Requests();
    EXPECT_EQ(requests.front().connection, requests.back().connection);
}

} // namespace
} // namespace qel::test

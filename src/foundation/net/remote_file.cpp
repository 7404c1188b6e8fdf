#include "foundation/net/remote_file.h"

#include "foundation/base/immortal.h"
#include "foundation/base/lock.h"
#include "foundation/net/http_client.h"
#include "foundation/net/winhttp_client.h"
#include "foundation/text/format.h"

namespace qel {
namespace {

/// Clients that are between two fetches, with their handles and connections. It grows to the number of threads that
/// ever fetch at the same time.
class ClientPool
{
public:
    std::unique_ptr<CHTTPClient> Take()
    {
        const std::scoped_lock lock(mutex_);
        if (idle_.empty())
            return std::make_unique<CHTTPClient>();

        std::unique_ptr<CHTTPClient> client = std::move(idle_.back());
        idle_.pop_back();
        return client;
    }

    void Return(std::unique_ptr<CHTTPClient> client)
    {
        client->CloseRequest();
        const std::scoped_lock lock(mutex_);
        idle_.push_back(std::move(client));
    }

private:
    Mutex mutex_;
    std::vector<std::unique_ptr<CHTTPClient>> idle_;
};

bool OpenAndAsk(CHTTPClient& client, const Url& url, const TransferOptions& options, HeadRequest request)
{
    if (!client.Open(options) || !client.Connect(url))
        return false;
    return request == HeadRequest::Head ? client.Head(url.PathAndQuery()) : client.Get(url.PathAndQuery());
}

Result<RemoteFileHead> AskOnce(std::wstring_view address, const TransferOptions& options,
                               HeadRequest request = HeadRequest::Get)
{
    const std::optional<Url> url = ParseUrl(address);
    if (!url)
        return Failure{Format(L"invalid - %s", address), ERROR_INVALID_NAME};

    CHTTPClient client;
    if (!OpenAndAsk(client, *url, options, request))
        return Failure{std::wstring(address), client.LastError()};
    if (!http_status::IsAccepted(client.QueryStatusCode()))
    {
        // A server that won't answer HEAD for the file may still give it.
        if (request == HeadRequest::Head)
            return AskOnce(address, options, HeadRequest::Get);
        return Failure{Format(L"%s:%d", address, client.QueryStatusCode())};
    }

    return RemoteFileHead{.last_modified = client.QueryLastModified(), .size = client.QueryContentLength()};
}

Result<HttpAnswer> GetByEitherStack(std::wstring_view url, const TransferOptions& options, size_t max_size)
{
    Result<HttpAnswer> answer = HttpGetBytesEx(url, options, max_size);
    if (answer || options.IsCancelled())
        return answer;
    Result<HttpAnswer> fallback = WinHTTPGet(url, options.cancel);
    return fallback ? fallback : answer;
}

bool IsSameTime(const SYSTEMTIME& first, const SYSTEMTIME& second)
{
    FILETIME one{};
    FILETIME other{};
    return SystemTimeToFileTime(&first, &one) && SystemTimeToFileTime(&second, &other) &&
           CompareFileTime(&one, &other) == 0;
}

/// Whether a head and an answer speak of one file: both name it by the same time. Behind a balancer, two answers of
/// one address may come from two origins with two releases; two files of one size are no proof of one file.
bool DescribeOneFile(const RemoteFileHead& head, const HttpAnswer& answer)
{
    return head.last_modified && answer.last_modified && IsSameTime(*head.last_modified, *answer.last_modified);
}

/// Why a body that carries a file can't be taken for it; none when it can.
std::optional<Failure> FaultOfBody(std::wstring_view url, const HttpAnswer& answer,
                                   const std::optional<RemoteFileHead>& head)
{
    const std::optional<uint64_t> head_size = head && DescribeOneFile(*head, answer) ? head->size : std::nullopt;
    if (head_size && *head_size != answer.body.size())
        return Failure{Format(L"%s : %I64u bytes, of %I64u", url, uint64_t{answer.body.size()}, *head_size),
                       ERROR_INVALID_DATA};
    if (!answer.length && !head_size)
        return Failure{Format(L"%s : a body whose end can't be told from a cut", url), ERROR_INVALID_DATA,
                       ErrorResult::UntoldLength};
    return std::nullopt;
}

} // namespace

Result<RemoteFileHead> GetRemoteFileLastModified(std::wstring_view url, const TransferOptions& options,
                                                 HeadRequest request)
{
    constexpr int kAttempts = 5;
    Result<RemoteFileHead> info = AskOnce(url, options, request);
    for (int attempt = 1; !info && attempt < kAttempts; ++attempt)
        info = AskOnce(url, options, request);
    return info;
}

Result<uint64_t> GetRemoteFileSize(std::wstring_view url, const TransferOptions& options)
{
    const Result<RemoteFileHead> info = GetRemoteFileLastModified(url, options);
    if (!info)
        return info.Why();
    if (!info->size)
        return Failure{std::wstring(url)};
    return *info->size;
}

bool IsUrlAvailable(std::wstring_view url, const TransferOptions& options)
{
    return static_cast<bool>(AskOnce(url, options));
}

Result<HttpAnswer> HttpGetBytesEx(std::wstring_view address, const TransferOptions& options, size_t max_size,
                                  Bytes storage)
{
    const std::optional<Url> url = ParseUrl(address);
    if (!url)
        return Failure{Format(L"invalid - %s", address), ERROR_INVALID_NAME};

    static const Immortal<ClientPool> pool;
    std::unique_ptr<CHTTPClient> client = pool->Take();
    if (!client->Open(options) || !client->Connect(*url))
        return Failure{std::wstring(address), client->LastError()};

    std::optional<Bytes> body = client->GetWhole(url->PathAndQuery(), max_size, std::move(storage));
    if (!body)
        return Failure{std::wstring(address), client->LastError()};

    HttpAnswer answer = client->Answer(std::move(*body));
    pool->Return(std::move(client));
    return answer;
}

Bytes HttpGetBytes(std::wstring_view url, const TransferOptions& options)
{
    Result<HttpAnswer> answer = HttpGetBytesEx(url, options);
    return answer && http_status::CarriesFile(answer->status) ? std::move(answer->body) : Bytes();
}

Result<HttpAnswer> HttpGetWholeFile(std::wstring_view url, const std::optional<RemoteFileHead>& head,
                                    const TransferOptions& options, size_t max_size)
{
    Result<HttpAnswer> answer = GetByEitherStack(url, options, max_size);
    if (!answer || !http_status::CarriesFile(answer->status) || (answer->length && !head))
        return answer;

    std::optional<RemoteFileHead> known = head;
    if (!known)
    {
        if (Result<RemoteFileHead> asked = AskOnce(url, options))
            known = *asked;
    }
    if (std::optional<Failure> fault = FaultOfBody(url, *answer, known))
        return std::move(*fault);
    return answer;
}

} // namespace qel

#include "foundation/net/winhttp_client.h"

#include "foundation/net/http_exchange.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"

#include <winhttp.h>

namespace qel {
namespace {

static_assert(CWinHTTPClient::kErrorTimeout == ERROR_WINHTTP_TIMEOUT);

void CloseWinHttp(HINTERNET handle)
{
    WinHttpCloseHandle(handle);
}

using UniqueWinHttp = Unique<HINTERNET, CloseWinHttp>;

class WinHttpExchange final : public HttpExchange
{
public:
    WinHttpExchange(std::shared_ptr<void> session, WinHTTPRequestInfo request, DWORD timeout)
        : session_(std::move(session)), request_(std::move(request)), timeout_(static_cast<int>(timeout))
    {
    }

    DWORD Send() override
    {
        Bytes body = Utf16ToUtf8(request_.body);
        const auto body_size = static_cast<DWORD>(body.size());
        const std::wstring& headers = request_.headers;
        const bool answered =
            OpenRequest() &&
            WinHttpSendRequest(handle_.Get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                               static_cast<DWORD>(headers.size()), body.data(), body_size, body_size, 0) &&
            WinHttpReceiveResponse(handle_.Get(), nullptr);
        return answered ? ERROR_SUCCESS : GetLastError();
    }

    DWORD Read(std::span<uint8_t> buffer, DWORD& size) override
    {
        const bool read = WinHttpReadData(handle_.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &size);
        return read ? ERROR_SUCCESS : GetLastError();
    }

    bool IsHeadRequest() const override { return request_.method == L"HEAD"; }

    uint32_t Status() const override
    {
        return Query<DWORD>(WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER).value_or(0);
    }

    std::optional<SYSTEMTIME> LastModified() const override
    {
        return Query<SYSTEMTIME>(WINHTTP_QUERY_LAST_MODIFIED | WINHTTP_QUERY_FLAG_SYSTEMTIME);
    }

    std::optional<std::wstring> Header(const wchar_t* name) const override
    {
        wchar_t text[kLongestHeader];
        DWORD size = sizeof(text);
        if (!WinHttpQueryHeaders(handle_.Get(), WINHTTP_QUERY_CUSTOM, name, text, &size, WINHTTP_NO_HEADER_INDEX))
            return std::nullopt;
        return std::wstring(text, size / sizeof(wchar_t));
    }

private:
    template <typename T>
    std::optional<T> Query(DWORD what) const
    {
        T value{};
        DWORD size = sizeof(value);
        if (!WinHttpQueryHeaders(handle_.Get(), what, WINHTTP_HEADER_NAME_BY_INDEX, &value, &size,
                                 WINHTTP_NO_HEADER_INDEX))
            return std::nullopt;
        return value;
    }

    // WinHTTP's default policy already refuses a redirect from https to http.
    bool OpenRequest()
    {
        const Url& url = request_.url;
        connection_.Reset(WinHttpConnect(session_.get(), url.host.c_str(), url.port, 0));
        if (!connection_)
            return false;

        const DWORD flags = url.IsSecure() ? WINHTTP_FLAG_SECURE | WINHTTP_FLAG_REFRESH : 0;
        handle_.Reset(WinHttpOpenRequest(connection_.Get(), request_.method.c_str(), url.PathAndQuery().c_str(),
                                         nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
        if (!handle_)
            return false;

        WinHttpSetOption(handle_.Get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &timeout_, sizeof(timeout_));
        return WinHttpSetTimeouts(handle_.Get(), timeout_, timeout_, timeout_, timeout_);
    }

    std::shared_ptr<void> session_;
    UniqueWinHttp connection_;
    UniqueWinHttp handle_;
    WinHTTPRequestInfo request_;
    int timeout_;
};

Result<HttpAnswer> RequestOnce(std::wstring_view address, WinHTTPRequestInfo request, HANDLE cancel)
{
    const std::optional<Url> url = ParseUrl(address);
    if (!url)
        return Failure{L"ParseUrl", ERROR_WINHTTP_INVALID_URL};
    request.url = *url;
    request.url.query.clear();

    CWinHTTPClient client;
    if (!client.Open({CWinHTTPClient::kUsualTimeout, cancel}))
        return Failure{L"WinHttpOpen", client.LastError()};
    std::optional<Bytes> body = client.Send(request) ? client.ReadAll() : std::nullopt;
    if (!body)
        return Failure{Format(L"%s %s", request.method, address), client.LastError()};
    return client.Answer(std::move(*body));
}

} // namespace

bool CWinHTTPClient::Open(const TransferOptions& options, const std::wstring& user_agent)
{
    if (session_)
        return false;

    const HINTERNET session = WinHttpOpen(user_agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                          WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        return Fail(GetLastError());

    session_.reset(session, CloseWinHttp);
    SetOptions(options);
    return true;
}

void CWinHTTPClient::Close()
{
    CloseRequest();
    session_.reset();
}

bool CWinHTTPClient::Send(const WinHTTPRequestInfo& request)
{
    BeginRequest();
    if (!session_)
        return Fail(ERROR_INVALID_HANDLE);
    return Start(std::make_shared<WinHttpExchange>(session_, request, Timeout()));
}

Result<HttpAnswer> WinHTTPGet(std::wstring_view url, HANDLE cancel)
{
    return RequestOnce(url, {}, cancel);
}

Result<HttpAnswer> WinHTTPPost(std::wstring_view url, std::wstring headers, std::wstring body, HANDLE cancel)
{
    return RequestOnce(url, {.method = L"POST", .headers = std::move(headers), .body = std::move(body)}, cancel);
}

} // namespace qel

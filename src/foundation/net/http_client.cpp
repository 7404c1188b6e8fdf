#include "foundation/net/http_client.h"

#include "foundation/net/http_exchange.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"

#include <wininet.h>

#include <algorithm>

namespace qel {
namespace {

static_assert(CHTTPClient::kErrorTimeout == ERROR_INTERNET_TIMEOUT);
static_assert(CHTTPClient::kErrorCannotConnect == ERROR_INTERNET_CANNOT_CONNECT);

using SharedInternet = std::shared_ptr<void>;

/// Owns `handle`, and keeps the handle that it was made from open: closing that would close this one too.
SharedInternet Share(HINTERNET handle, SharedInternet parent = {})
{
    if (!handle)
        return {};
    return {handle, [parent = std::move(parent)](HINTERNET own) { InternetCloseHandle(own); }};
}

SharedInternet ConnectTo(const SharedInternet& session, const Url& url)
{
    return Share(InternetConnectW(session.get(), url.host.c_str(), url.port, L"", nullptr, INTERNET_SERVICE_HTTP, 0, 0),
                 session);
}

std::wstring CollapseSlashes(std::wstring path)
{
    const auto end = std::unique(path.begin(), path.end(), [](wchar_t a, wchar_t b) { return a == L'/' && b == L'/'; });
    path.erase(end, path.end());
    return path;
}

bool HasLineBreak(std::wstring_view text)
{
    return text.find_first_of(L"\r\n") != std::wstring_view::npos;
}

bool BreaksLines(const HttpRequest& request)
{
    const auto breaks = [](const HttpHeader& header) {
        return HasLineBreak(header.name) || HasLineBreak(header.value);
    };
    return HasLineBreak(request.method) || HasLineBreak(request.path) || std::ranges::any_of(request.headers, breaks);
}

bool KeepsMethod(uint32_t redirect_status)
{
    constexpr uint32_t kPermanentRedirect = 308;
    return redirect_status == HTTP_STATUS_REDIRECT_KEEP_VERB || redirect_status == kPermanentRedirect;
}

bool IsRedirect(uint32_t status)
{
    return (status >= HTTP_STATUS_MOVED && status <= HTTP_STATUS_REDIRECT_METHOD) || KeepsMethod(status);
}

class WinInetExchange final : public HttpExchange
{
public:
    WinInetExchange(SharedInternet session, SharedInternet connection, Url server, HttpRequest request, DWORD timeout)
        : session_(std::move(session)), connection_(std::move(connection)), server_(std::move(server)),
          request_(std::move(request)), timeout_(timeout)
    {
    }

    // Redirects are followed here, since whether WinINet leaves https for http depends on the machine.
    DWORD Send() override
    {
        constexpr int kMostRedirects = 10;
        for (int redirects = 0; redirects <= kMostRedirects; ++redirects)
        {
            if (!SendOnce())
                return GetLastError();

            const std::optional<std::wstring> location = IsRedirect(Status()) ? Header(L"Location") : std::nullopt;
            if (!location)
                return ERROR_SUCCESS;
            if (const DWORD error = Follow(*location))
                return error;
        }
        return ERROR_HTTP_REDIRECT_FAILED;
    }

    DWORD Read(std::span<uint8_t> buffer, DWORD& size) override
    {
        if (InternetReadFile(handle_.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &size))
            return ERROR_SUCCESS;

        const DWORD error = GetLastError();
        wchar_t info[kKiB] = {};
        DWORD code = 0;
        DWORD length = std::size(info) - 1;
        if (InternetGetLastResponseInfoW(&code, info, &length))
            response_info_ = info;
        return error;
    }

    bool IsHeadRequest() const override { return request_.method == L"HEAD"; }

    uint32_t Status() const override
    {
        return Query<DWORD>(HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER).value_or(0);
    }

    std::optional<SYSTEMTIME> LastModified() const override
    {
        return Query<SYSTEMTIME>(HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME);
    }

    std::optional<std::wstring> Header(const wchar_t* name) const override
    {
        wchar_t text[kLongestHeader];
        CopyToField(text, name);
        DWORD size = sizeof(text);
        if (!HttpQueryInfoW(handle_.get(), HTTP_QUERY_CUSTOM, text, &size, nullptr))
            return std::nullopt;
        return std::wstring(text, size / sizeof(wchar_t));
    }

private:
    template <typename T>
    std::optional<T> Query(DWORD what) const
    {
        T value{};
        DWORD size = sizeof(value);
        return HttpQueryInfoW(handle_.get(), what, &value, &size, nullptr) ? std::optional(value) : std::nullopt;
    }

    DWORD Flags() const
    {
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                      INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI;
        if (server_.IsSecure())
            flags |= INTERNET_FLAG_SECURE;
        if (request_.own_cookies)
            flags |= INTERNET_FLAG_NO_COOKIES;
        if (request_.method == L"POST")
            flags |= INTERNET_FLAG_FORMS_SUBMIT;
        return flags;
    }

    bool SendOnce()
    {
        handle_ = Share(HttpOpenRequestW(connection_.get(), request_.method.c_str(), request_.path.c_str(),
                                         request_.http_1_0 ? L"HTTP/1.0" : nullptr, nullptr, nullptr, Flags(), 0),
                        connection_);
        if (!handle_)
            return false;

        for (const DWORD option :
             {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
            InternetSetOptionW(handle_.get(), option, &timeout_, sizeof(timeout_));

        // No empty line after them: it would end the header block before WinINet's own headers.
        std::wstring headers;
        for (const auto& [name, value] : request_.headers)
            headers += Format(L"%s: %s\r\n", name, value);
        return HttpSendRequestW(handle_.get(), headers.empty() ? nullptr : headers.c_str(),
                                static_cast<DWORD>(headers.size()), request_.body.data(),
                                static_cast<DWORD>(request_.body.size()));
    }

    /// Aims the request at `location`.
    DWORD Follow(const std::wstring& location)
    {
        const std::optional<Url> here = ResolveUrl(server_, request_.path);
        const std::optional<Url> there = here ? ResolveUrl(*here, location) : std::nullopt;
        if (!there)
            return ERROR_HTTP_REDIRECT_FAILED;
        if (server_.IsSecure() && !there->IsSecure())
            return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;

        if (!IsHeadRequest() && !KeepsMethod(Status()))
        {
            request_.method = L"GET";
            request_.body.clear();
        }

        // Headers may hold credentials, which were meant for the first host alone.
        if (there->host != server_.host)
        {
            std::erase_if(request_.headers, [](const HttpHeader& header) {
                return header.name != L"Range" && header.name != L"User-Agent";
            });
        }

        handle_.reset();
        server_ = *there;
        request_.path = there->PathAndQuery();
        connection_ = ConnectTo(session_, server_);
        return connection_ ? ERROR_SUCCESS : ERROR_HTTP_REDIRECT_FAILED;
    }

    SharedInternet session_;
    SharedInternet connection_;
    SharedInternet handle_;
    Url server_;
    HttpRequest request_;
    DWORD timeout_;
};

} // namespace

CHTTPClient::CHTTPClient(std::wstring user_agent, Route route) : user_agent_(std::move(user_agent)), route_(route) {}

bool CHTTPClient::Open(const TransferOptions& options)
{
    SetOptions(options);
    if (!session_)
    {
        const DWORD access = route_ == Route::Direct ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PRECONFIG;
        session_ = Share(InternetOpenW(user_agent_.c_str(), access, nullptr, nullptr, 0));
    }
    return session_ || Fail(GetLastError());
}

bool CHTTPClient::Connect(const Url& url)
{
    if (!session_)
        return Fail(ERROR_INTERNET_NOT_INITIALIZED, L"Session not initialized!");
    if (connection_ && url.Origin() == server_.Origin())
        return true;

    connection_.reset();
    server_ = url;
    connection_ = ConnectTo(session_, url);
    return connection_ || Fail(GetLastError());
}

bool CHTTPClient::Head(std::wstring_view name)
{
    return Send({.method = L"HEAD", .path = std::wstring(name)});
}

bool CHTTPClient::HeadThenGet(std::wstring_view name)
{
    if (const std::optional<bool> answered = TakeStartedAhead(name))
    {
        follow_up_name_ = name;
        return *answered;
    }

    std::shared_ptr<HttpExchange> get = MakeExchange({.path = std::wstring(name)});
    std::shared_ptr<HttpExchange> head = get ? MakeExchange({.method = L"HEAD", .path = std::wstring(name)}) : nullptr;
    follow_up_name_ = name;
    return head && Start(std::move(head), std::move(get));
}

void CHTTPClient::HeadThenGetAhead(std::wstring_view name)
{
    // What can't be sent ahead isn't: the `HeadThenGet` that follows meets the same reason and tells it.
    DWORD error = ERROR_SUCCESS;
    std::shared_ptr<HttpExchange> get = NewExchange({.path = std::wstring(name)}, error);
    std::shared_ptr<HttpExchange> head =
        get ? NewExchange({.method = L"HEAD", .path = std::wstring(name)}, error) : nullptr;
    if (head)
        StartAhead(std::wstring(name), std::move(head), std::move(get));
}

bool CHTTPClient::Get(std::wstring_view name)
{
    if (HasFollowUp() && name == follow_up_name_)
        return StartFollowUp();
    return Send({.path = std::wstring(name)});
}

bool CHTTPClient::GetFrom(std::wstring_view name, uint64_t offset)
{
    if (offset == 0)
        return Get(name);

    HttpRequest request{.path = std::wstring(name)};
    request.headers.push_back({L"Range", Format(L"bytes=%I64u-", offset)});
    return Send(std::move(request)) && AlignWithRange(offset);
}

bool CHTTPClient::Send(HttpRequest request)
{
    std::shared_ptr<HttpExchange> exchange = MakeExchange(std::move(request));
    return exchange && Start(std::move(exchange));
}

std::optional<Bytes> CHTTPClient::GetWhole(std::wstring_view name, size_t max_size, Bytes storage)
{
    std::shared_ptr<HttpExchange> exchange = MakeExchange({.path = std::wstring(name)});
    if (!exchange)
        return std::nullopt;
    return StartAndReadAll(std::move(exchange), max_size, std::move(storage));
}

std::shared_ptr<HttpExchange> CHTTPClient::MakeExchange(HttpRequest request)
{
    BeginRequest();
    DWORD error = ERROR_SUCCESS;
    std::shared_ptr<HttpExchange> exchange = NewExchange(std::move(request), error);
    if (!exchange)
        Fail(error);
    return exchange;
}

std::shared_ptr<HttpExchange> CHTTPClient::NewExchange(HttpRequest request, DWORD& error) const
{
    if (!connection_)
    {
        error = ERROR_INVALID_HANDLE;
        return {};
    }

    request.path = CollapseSlashes(Format(L"/%s/%s", base_path_, request.path));
    if (BreaksLines(request))
    {
        error = ERROR_INVALID_PARAMETER;
        return {};
    }
    return std::make_shared<WinInetExchange>(session_, connection_, server_, std::move(request), Timeout());
}

Result<HttpAnswer> CHTTPClient::SendRequest(HttpRequest request)
{
    const std::wstring what = Format(L"%s %s", request.method, request.path);
    std::optional<Bytes> body = Send(std::move(request)) ? ReadAll() : std::nullopt;
    CloseRequest();
    if (!body)
        return Failure{what, LastError()};
    return Answer(std::move(*body));
}

} // namespace qel

#pragma once

#include "foundation/base/result.h"
#include "foundation/net/http_client_base.h"
#include "foundation/net/url.h"

namespace qel {

struct WinHTTPRequestInfo
{
    Url url{};
    std::wstring method = L"GET";
    std::wstring headers{}; ///< Lines that end in CR LF.
    std::wstring body{};    ///< Sent as UTF-8.
};

/// The second HTTP(S) stack, for the web API and for when WinINet fails. It keeps the same promises as `CHTTPClient`:
/// no cache, no proxy, validated certificates, no redirect from https to http, and success for any status.
class CWinHTTPClient : public HttpClientBase
{
public:
    static constexpr Milliseconds kUsualTimeout = 10s;

    /// False also when the client is open already.
    bool Open(const TransferOptions& options = {kUsualTimeout}, const std::wstring& user_agent = L"ZorunWinHTTPClient");
    void Close();

    bool Get(const Url& url) { return Send({url}); }

    /// Sends the request and leaves its answer to be read.
    bool Send(const WinHTTPRequestInfo& request);

private:
    std::shared_ptr<void> session_;
};

/// One whole request, which fails when no whole answer came. Only the address's path is requested, never its query.
Result<HttpAnswer> WinHTTPGet(std::wstring_view url, HANDLE cancel = nullptr);
Result<HttpAnswer> WinHTTPPost(std::wstring_view url, std::wstring headers, std::wstring body, HANDLE cancel = nullptr);

} // namespace qel

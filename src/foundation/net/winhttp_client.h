#pragma once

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

struct WinHTTPResult
{
    bool failed = true;       ///< No whole answer came. An error status alone is no failure.
    DWORD error_code = 0;     ///< When failed.
    uint32_t status_code = 0; ///< When not failed.
    std::wstring body;        ///< Decoded from UTF-8, up to its first zero byte.
};

/// One whole request. Only the address's path is requested, never its query.
WinHTTPResult WinHTTPGet(std::wstring_view url, HANDLE cancel = nullptr);
WinHTTPResult WinHTTPPost(std::wstring_view url, std::wstring headers, std::wstring body, HANDLE cancel = nullptr);

} // namespace qel

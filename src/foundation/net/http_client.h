#pragma once

#include "foundation/base/result.h"
#include "foundation/net/http_client_base.h"
#include "foundation/net/url.h"

#include <vector>

namespace qel {

struct HttpHeader
{
    std::wstring name;
    std::wstring value;
};

struct HttpRequest
{
    std::wstring method = L"GET";
    std::wstring path{}; ///< With its query, if any.
    std::vector<HttpHeader> headers{};
    Bytes body{};
    bool http_1_0 = false;
    bool own_cookies = false; ///< Sends the "Cookie" header given here, and nothing from the system's cookie store.
};

/// The launcher's general HTTP(S) client, over WinINet: open it, connect it to a host, then make one request at a time.
///
/// Answers never come from the cache or go into it, certificates are always validated, and a redirect is followed
/// unless it leads from https to http. A request succeeds when *any* answer comes: look at `QueryStatusCode` before
/// taking the body for the file. Every path is put behind the base path, and runs of slashes in it become one.
class CHTTPClient : public HttpClientBase
{
public:
    enum class Route
    {
        Direct,
        SystemProxy,
    };

    /// With `kErrorTimeout`, the failure that is worth another try at once, as `LastError` gives it.
    static constexpr DWORD kErrorCannotConnect = 12029;

    explicit CHTTPClient(std::wstring user_agent = L"ZorunHttpClient", Route route = Route::Direct);

    /// Takes the options and opens the session, unless there is one.
    bool Open(const TransferOptions& options = {});

    /// Chooses the scheme, host and port of all later requests. Nothing is sent yet.
    bool Connect(const Url& url);

    /// The folder in front of every requested name.
    void SetBasePath(std::wstring path) { base_path_ = std::move(path); }

    bool Head(std::wstring_view name);
    bool Get(std::wstring_view name);

    /// `Head`, and where its answer carries the file, `Get` of the same name in the same blocking call; the `Get`
    /// that follows then takes that answer without waiting. A cancellable client hands each blocking call to a pool
    /// thread, and for a small file that trip costs more than the transfer.
    bool HeadThenGet(std::wstring_view name);

    /// Sends the requests of `HeadThenGet(name)` on their way now, and leaves the current request as it is: the
    /// `HeadThenGet` of that name takes their answer, and any other drops them. This is how the next small file travels
    /// while the caller writes the last one.
    void HeadThenGetAhead(std::wstring_view name);

    /// As `Get`, but `Read` starts at byte `offset` of the file, also when the server ignores ranges and sends it all.
    /// With an offset above 0, an answer that is neither that range nor the file is a failure, so the status
    /// (206 or 200) needs no further look.
    bool GetFrom(std::wstring_view name, uint64_t offset);

    /// Sends any request and leaves its answer to be read. A line break in a header is refused.
    bool Send(HttpRequest request);

    /// `Get`, then `ReadAll`, in one blocking call: see `StartAndReadAll`.
    std::optional<Bytes> GetWhole(std::wstring_view name, size_t max_size, Bytes storage = {});

    /// `Send`, then `ReadAll`, and the request closed: one whole exchange, which fails when no whole answer came.
    Result<HttpAnswer> SendRequest(HttpRequest request);

private:
    /// The exchange that sends `request`; null, after `Fail`, when it can't be sent.
    std::shared_ptr<HttpExchange> MakeExchange(HttpRequest request);

    /// The same, without touching the current request: null, with the reason, when it can't be sent.
    std::shared_ptr<HttpExchange> NewExchange(HttpRequest request, DWORD& error) const;

    /// The name whose `Get` was sent after its `Head`.
    std::wstring follow_up_name_;

    std::wstring user_agent_;
    Route route_;
    std::shared_ptr<void> session_;
    std::shared_ptr<void> connection_;
    Url server_;
    std::wstring base_path_;
};

} // namespace qel

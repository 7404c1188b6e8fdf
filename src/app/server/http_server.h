#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/thread.h"
#include "foundation/text/strings.h"

#include <map>
#include <optional>

namespace qel {

struct HTTPResponse
{
    uint16_t status = 0;
    std::string reason;
    std::string content_type;
    std::string allow_origin; ///< The pages that may read it; no such header when empty.
    std::string body;
};

/// What a handler learns of its request.
struct HTTPRequestInfo
{
    /// The page that asks, as its browser names it; missing when a program asks.
    std::optional<std::wstring> origin;
};

/// Runs on the server's thread.
using HTTPHandler = std::function<HTTPResponse(const HTTPRequestInfo& request)>;

struct HTTPServerResult
{
    DWORD error = ERROR_SUCCESS;
    std::wstring_view failed_call{};

    explicit operator bool() const { return error == ERROR_SUCCESS; }
};

/// Answers requests on the loopback address, one at a time, from `Run` until it is destroyed.
class HTTPServer
{
public:
    HTTPServer() = default;
    ~HTTPServer();

    HTTPServerResult Initialize(uint16_t port);

    /// Before `Run`. A request must name exactly `path`, in any case and without a query; others get no answer.
    void AddRoute(std::wstring path, HTTPHandler handler);

    HTTPServerResult Run();

private:
    HTTPServerResult AddAllUrlToHTTPRequest();
    void ReceiveLoop();

    /// Waits for the next request and leaves its record in `buffer`, which grows as needed.
    bool Receive(Bytes& buffer);
    void HandleRequest(const Bytes& buffer);

    uint16_t port_ = 0;
    bool initialized_ = false;
    std::map<std::wstring, HTTPHandler, LessNoCase> routes_;
    UniqueHandle queue_;
    Event stop_;
    Thread thread_;
};

} // namespace qel

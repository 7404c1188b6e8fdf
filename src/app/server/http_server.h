#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/result.h"
#include "foundation/base/thread.h"
#include "foundation/text/strings.h"

#include <atomic>
#include <map>
#include <memory>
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

/// Answers requests on the loopback address, one at a time, from `Run` until it is destroyed.
class HTTPServer
{
public:
    HTTPServer();
    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    /// Gives an answer that is being made some time to go out, but waits only briefly for a receive to end: a server
    /// that the system's HTTP service leaves stuck is left to the end of the process.
    ~HTTPServer();

    /// A failure names the call of the HTTP Server API that failed.
    Result<> Initialize(uint16_t port);

    /// Before `Run`. A request must name exactly `path`, in any case and without a query; others are answered "Not
    /// Found".
    void AddRoute(std::wstring path, HTTPHandler handler);

    Result<> Run();

private:
    /// What the receive thread uses, which a thread that is left behind keeps.
    struct Service;

    Result<> AddAllUrlToHTTPRequest();

    uint16_t port_ = 0;
    bool initialized_ = false;
    std::shared_ptr<Service> service_;
    Thread thread_;
};

} // namespace qel

#include "app/server/http_server.h"

#include "foundation/log/log.h"
#include "foundation/net/transfer.h"
#include "foundation/text/format.h"

#include <http.h>
#include <utility>

namespace qel {
namespace {

constexpr HTTPAPI_VERSION kApiVersion = HTTPAPI_VERSION_1;
constexpr size_t kUsualRequestSize = 4 * kKiB;

// Also keeps a page that asks in a loop from taking up the machine.
constexpr Milliseconds kPauseBetweenRequests = 100ms;

// How long a stop waits for a cancelled receive to end, and then for an answer that is being made: a page that asked
// in time gets its answer, however slowly the machine describes itself.
constexpr Milliseconds kLongestCancel = 1s;
constexpr Milliseconds kLongestAnswer = 60s;

USHORT LengthOf(std::string_view text)
{
    return static_cast<USHORT>(text.size());
}

void SendResponse(HANDLE queue, HTTP_REQUEST_ID request, HTTPResponse response)
{
    HTTP_RESPONSE record{};
    record.StatusCode = response.status;
    record.pReason = response.reason.c_str();
    record.ReasonLength = LengthOf(response.reason);
    record.Headers.KnownHeaders[HttpHeaderContentType] = {LengthOf(response.content_type),
                                                          response.content_type.c_str()};

    constexpr std::string_view kAllowOrigin = "Access-Control-Allow-Origin";
    HTTP_UNKNOWN_HEADER origin{LengthOf(kAllowOrigin), LengthOf(response.allow_origin), kAllowOrigin.data(),
                               response.allow_origin.c_str()};
    if (!response.allow_origin.empty())
    {
        record.Headers.UnknownHeaderCount = 1;
        record.Headers.pUnknownHeaders = &origin;
    }

    HTTP_DATA_CHUNK body{};
    body.DataChunkType = HttpDataChunkFromMemory;
    body.FromMemory = {response.body.data(), static_cast<ULONG>(response.body.size())};
    if (!response.body.empty())
    {
        record.EntityChunkCount = 1;
        record.pEntityChunks = &body;
    }

    ULONG sent = 0;
    HttpSendHttpResponse(queue, request, 0, &record, nullptr, &sent, nullptr, 0, nullptr, nullptr);
}

/// For a request that no route takes, or that can't be read: the page learns at once that nothing answers it here,
/// and the system's service doesn't keep the request waiting for an answer that never comes.
void Refuse(HANDLE queue, HTTP_REQUEST_ID request, uint16_t status, std::string reason)
{
    SendResponse(queue, request, {.status = status, .reason = std::move(reason)});
}

HTTPRequestInfo DescribeRequest(const HTTP_REQUEST& request)
{
    HTTPRequestInfo info;
    const std::span headers(request.Headers.pUnknownHeaders, request.Headers.UnknownHeaderCount);
    for (const HTTP_UNKNOWN_HEADER& header : headers)
    {
        if (EqualsNoCase(std::string_view(header.pName, header.NameLength), "Origin"))
        {
            // An origin is ASCII; any other byte keeps a value of its own, which no host of ours matches.
            const std::string_view value(header.pRawValue, header.RawValueLength);
            info.origin = std::wstring(value.begin(), value.end());
        }
    }
    return info;
}

} // namespace

struct HTTPServer::Service
{
    std::map<std::wstring, HTTPHandler, LessNoCase> routes;
    UniqueHandle queue;
    Event stop;
    std::atomic<bool> answering = false;
    DWORD last_error = ERROR_SUCCESS; ///< A service that fails every receive is logged once, not ten times a second.

    void ReceiveLoop();

    /// Waits for the next request and leaves its record in `buffer`, which grows as needed.
    bool Receive(Bytes& buffer);
    /// After a receive that failed: a request that was already ours is answered, and the failure is logged.
    bool Abandon(HTTP_REQUEST_ID request, DWORD error);
    void HandleRequest(const Bytes& buffer);
};

HTTPServer::HTTPServer() : service_(std::make_shared<Service>()) {}

HTTPServer::~HTTPServer()
{
    service_->stop.Set();
    if (!thread_.Wait(kLongestCancel) && service_->answering)
        thread_.Wait(kLongestAnswer);
    if (!thread_.JoinOrLeave(0ms))
        return; // the thread keeps the queue, and the end of the process takes it all away
    service_->queue.Reset();
    if (initialized_)
        HttpTerminate(HTTP_INITIALIZE_SERVER, nullptr);
}

Result<> HTTPServer::Initialize(uint16_t port)
{
    port_ = port;
    // Without the configuration part: asked for both, Wine's HTTP service doesn't start, and the server uses no
    // configuration of the system's.
    if (const ULONG error = HttpInitialize(kApiVersion, HTTP_INITIALIZE_SERVER, nullptr))
        return Failure{L"HttpInitialize", error};

    initialized_ = true;
    if (const ULONG error = HttpCreateHttpHandle(service_->queue.Put(), 0))
        return Failure{L"HttpCreateHttpHandle", error};
    return {};
}

void HTTPServer::AddRoute(std::wstring path, HTTPHandler handler)
{
    service_->routes.insert_or_assign(std::move(path), std::move(handler));
}

Result<> HTTPServer::Run()
{
    if (Result<> result = AddAllUrlToHTTPRequest(); !result)
        return result;
    if (!thread_.Start([service = service_] { service->ReceiveLoop(); }))
        return Failure::FromLastError(L"_beginthreadex");
    return {};
}

Result<> HTTPServer::AddAllUrlToHTTPRequest()
{
    for (const auto& [path, handler] : service_->routes)
    {
        if (const ULONG error =
                HttpAddUrl(service_->queue.Get(), Format(L"http://127.0.0.1:%u%s", port_, path).c_str(), nullptr))
            return Failure{L"HttpAddUrl", error};
    }
    return {};
}

void HTTPServer::Service::ReceiveLoop()
{
    do
    {
        Bytes buffer(kUsualRequestSize);
        if (Receive(buffer))
            HandleRequest(buffer);
    } while (!stop.Wait(kPauseBetweenRequests));
}

bool HTTPServer::Service::Receive(Bytes& buffer)
{
    const Event completed;
    for (HTTP_REQUEST_ID id = HTTP_NULL_ID;;)
    {
        auto* const request = reinterpret_cast<HTTP_REQUEST*>(buffer.data());
        OVERLAPPED overlapped{};
        overlapped.hEvent = completed.Handle();
        completed.Reset();
        DWORD error = HttpReceiveHttpRequest(queue.Get(), id, 0, request, static_cast<ULONG>(buffer.size()), nullptr,
                                             &overlapped);
        if (error == ERROR_IO_PENDING)
        {
            // The system writes to the buffer until the receive has ended, so even a cancelled one is waited for,
            // here on this thread, which the owner doesn't wait for long.
            if (WaitForAny({completed.Handle(), stop.Handle()}) != 0)
                CancelIoEx(queue.Get(), &overlapped);
            DWORD size = 0;
            error = GetOverlappedResult(queue.Get(), &overlapped, &size, TRUE) ? ERROR_SUCCESS : GetLastError();
        }
        if (error == ERROR_SUCCESS)
        {
            last_error = ERROR_SUCCESS;
            return true;
        }
        if (error != ERROR_MORE_DATA)
            return Abandon(id, error);

        // The request is now ours, and can be had by its id alone. The system limits how large it can be.
        id = request->RequestId;
        buffer.assign(2 * buffer.size(), 0);
    }
}

bool HTTPServer::Service::Abandon(HTTP_REQUEST_ID request, DWORD error)
{
    if (stop.IsSet())
        return false; // a stop cancelled the receive
    if (request != HTTP_NULL_ID)
        Refuse(queue.Get(), request, http_status::kBadRequest, "Bad Request");
    if (std::exchange(last_error, error) != error)
        Log(L"The local server couldn't receive a request (%u)", error);
    return false;
}

void HTTPServer::Service::HandleRequest(const Bytes& buffer)
{
    const auto& request = *reinterpret_cast<const HTTP_REQUEST*>(buffer.data());
    // The text runs on to the end of the address, so a query makes it another path.
    const auto route = request.CookedUrl.pAbsPath ? routes.find(request.CookedUrl.pAbsPath) : routes.end();
    if (route == routes.end())
        return Refuse(queue.Get(), request.RequestId, http_status::kNotFound, "Not Found");

    answering = true;
    SendResponse(queue.Get(), request.RequestId, route->second(DescribeRequest(request)));
    answering = false;
}

} // namespace qel

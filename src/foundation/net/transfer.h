#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/event.h"

#include <cstdint>

namespace qel {

/// A longer answer can't be meant for memory.
constexpr size_t kLargestBodyInMemory = 256 * kMiB;

/// How long a transfer may stall, and what ends it early.
struct TransferOptions
{
    static constexpr Milliseconds kDefaultTimeout = 30s;

    /// The longest silence that is put up with; not a limit on the whole transfer. 0 also means the default.
    Milliseconds timeout = kDefaultTimeout;

    /// A manual-reset event, or null. Once it is set, from any thread, the call in progress and all later ones fail at
    /// once with `ERROR_CANCELLED`, however stalled the network is.
    HANDLE cancel = nullptr;

    bool IsCancelled() const { return cancel && WaitForAny({cancel}, 0ms); }
};

/// The statuses that the launcher tells apart. A server may send any other number.
namespace http_status {

constexpr uint32_t kOk = 200;
constexpr uint32_t kNoContent = 204;
constexpr uint32_t kPartialContent = 206;
constexpr uint32_t kNotModified = 304;
constexpr uint32_t kUseProxy = 305;
constexpr uint32_t kBadRequest = 400;
constexpr uint32_t kForbidden = 403;
constexpr uint32_t kNotFound = 404;
constexpr uint32_t kFirstServerError = 500;

/// The server knows the address.
constexpr bool IsAccepted(uint32_t status)
{
    return (status >= kOk && status <= kPartialContent) || status == kNotModified || status == kUseProxy;
}

/// The server says that what was asked for is not there for this client, or that the request is at fault.
constexpr bool IsClientError(uint32_t status)
{
    return status >= kBadRequest && status < kFirstServerError;
}

/// The body is the whole of what was asked for: not a part of it, a notice or an error page.
constexpr bool CarriesFile(uint32_t status)
{
    return status >= kOk && status < kNoContent;
}

} // namespace http_status
} // namespace qel

#pragma once

#include "foundation/base/result.h"
#include "foundation/net/http_client_base.h"

#include <string>

namespace qel {

/// What the head of a server's answer says about one of its files.
struct RemoteFileHead
{
    std::optional<SYSTEMTIME> last_modified; ///< Empty when the server names none.
    std::optional<uint64_t> size;            ///< Empty when the server names none.
};

/// How a file's head is asked for.
enum class HeadRequest
{
    /// A GET whose body is left unread, which any web server answers as it answers the fetch. Closing it unread
    /// costs a read of the body, which WinINet drains to keep the connection.
    Get,

    /// A HEAD, which costs nothing more than its answer, for a download server; a GET where the HEAD's status
    /// doesn't accept the address.
    Head,
};

/// Both make up to five attempts, and fail also on a status that doesn't accept the address. A failure's `what` is
/// the line that the logs show for it: the address, with the status when there was one.
Result<RemoteFileHead> GetRemoteFileLastModified(std::wstring_view url, const TransferOptions& options = {},
                                                 HeadRequest request = HeadRequest::Get);

/// Also fails when the server names no size.
Result<uint64_t> GetRemoteFileSize(std::wstring_view url, const TransferOptions& options = {10s});

/// One attempt: true when the address answers with an accepted status.
bool IsUrlAvailable(std::wstring_view url, const TransferOptions& options = {});

/// Fetches an address into memory, and fails when no whole answer came. Handles and connections are kept between
/// calls, from any number of threads. `max_size` and `storage` are as for `HttpClientBase::ReadAll`.
Result<HttpAnswer> HttpGetBytesEx(std::wstring_view url, const TransferOptions& options = {},
                                  size_t max_size = kLargestBodyInMemory, Bytes storage = {});

/// The whole file; empty on any failure, an error status included.
Bytes HttpGetBytes(std::wstring_view url, const TransferOptions& options = {});

/// Fetches a file into memory through WinINet and, when that fails, through WinHTTP, for a caller that has nothing but
/// the transfer to tell it whole. An answer that carries the file fails unless it is: counted against its announced
/// length, or of the size that a head of the same file gives. That head is `head` or, when a head is needed and none
/// was given, one asked for now; it speaks of the same file only when both it and the answer date the file, alike.
/// Where neither tells a length, the failure's result is `ErrorResult::UntoldLength`. Error statuses come back as
/// answers.
Result<HttpAnswer> HttpGetWholeFile(std::wstring_view url, const std::optional<RemoteFileHead>& head,
                                    const TransferOptions& options = {}, size_t max_size = kLargestBodyInMemory);

} // namespace qel

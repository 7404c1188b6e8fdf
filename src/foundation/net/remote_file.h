#pragma once

#include "foundation/base/bytes.h"
#include "foundation/net/transfer.h"

#include <string>

namespace qel {

/// What a server says about one of its files, or why it wouldn't.
struct RemoteFileInfo
{
    std::wstring error;           ///< Empty on success.
    SYSTEMTIME last_modified{};   ///< The local time now when the server names none.
    std::optional<uint64_t> size; ///< Empty when the server names none.

    explicit operator bool() const { return error.empty(); }
};

/// Both make up to five attempts. `GetRemoteFileSize` also fails when the server names no size.
RemoteFileInfo GetRemoteFileLastModified(std::wstring_view url, const TransferOptions& options = {});
RemoteFileInfo GetRemoteFileSize(std::wstring_view url, const TransferOptions& options = {10s});

/// One attempt: true when the address answers with an accepted status.
bool IsUrlAvailable(std::wstring_view url, const TransferOptions& options = {});

struct HttpBytes
{
    DWORD error = ERROR_SUCCESS; ///< Why no whole answer came.
    uint32_t status = 0;         ///< 0 when no answer came at all.
    Bytes body;                  ///< Whole or empty, never a part. With an error status it is the error page.
};

/// Fetches an address into memory. Handles and connections are kept between calls, from any number of threads.
/// `max_size` and `storage` are as for `HttpClientBase::ReadAll`.
HttpBytes HttpGetBytesEx(std::wstring_view url, const TransferOptions& options = {},
                         size_t max_size = kLargestBodyInMemory, Bytes storage = {});

/// The whole file; empty on any failure, an error status included.
Bytes HttpGetBytes(std::wstring_view url, const TransferOptions& options = {});

} // namespace qel

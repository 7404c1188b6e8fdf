#pragma once

#include "foundation/base/result.h"
#include "foundation/net/transfer.h"

#include <functional>
#include <string>

namespace qel {

// A failed download's `what` is the whole line that the logs show for it, in the words that support knows, and its
// `error` the Windows error where there is one. An error status fails it too, since no file came.

/// Downloads to `path`, making its folder: through WinINet and, when that fails, through WinHTTP.
/// The file appears only when it is whole; a failure leaves what was at `path` untouched.
Result<> DownloadFile(std::wstring_view url, const std::wstring& path, const TransferOptions& options = {});

enum class Packing
{
    Plain,
    Gzip, ///< Bytes that turn out not to be gzip data are taken as they are.
};

/// Published lists mark a packed file by ".gz" anywhere in its address.
Packing PackingOf(std::wstring_view url);

/// Looks at a finished download, by its temporary path, before it may replace anything.
using DownloadCheck = std::function<bool(const std::wstring& path)>;

/// Downloads and unpacks beside `target`, asks `check`, and then replaces the target in one move, even a read-only one.
/// On failure the target is as it was and no temporary file is left.
Result<> DownloadAndReplaceFile(std::wstring_view url, const std::wstring& target, Packing packing,
                                const DownloadCheck& check = {}, const TransferOptions& options = {10s});

} // namespace qel

#pragma once

#include "foundation/net/transfer.h"

#include <functional>
#include <string>

namespace qel {

/// Success, or the reason for a failure in words for the log.
struct [[nodiscard]] DownloadResult
{
    std::wstring error; ///< Empty on success.

    explicit operator bool() const { return error.empty(); }
};

/// Downloads to `path`, making its folder: through WinINet and, when that fails, through WinHTTP.
/// The file appears only when it is whole; a failure leaves what was at `path` untouched.
DownloadResult DownloadFile(std::wstring_view url, const std::wstring& path, const TransferOptions& options = {});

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
DownloadResult DownloadAndReplaceFile(std::wstring_view url, const std::wstring& target, Packing packing,
                                      const DownloadCheck& check = {}, const TransferOptions& options = {10s});

/// `DownloadAndReplaceFile` for a program or library, which must pass `IsTrustedCode`.
DownloadResult DownloadAndReplaceModule(std::wstring_view url, const std::wstring& target,
                                        std::optional<uint32_t> checksum, const TransferOptions& options = {10s});

} // namespace qel

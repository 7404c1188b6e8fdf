#pragma once

#include "foundation/net/download.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

/// True when nobody on the way can have changed what comes from `url`, or the publisher accepts that risk: the address
/// is https, on loopback, or on a host of `Setting::PlainHttpCodeHosts`.
bool IsTrustedOrigin(std::wstring_view url);

/// True when the file carries an Authenticode signature that this machine trusts. Shows nothing.
bool HasValidSignature(const std::wstring& path);

/// Whether the program or library at `path`, downloaded from `url`, may be run or loaded: it has the `checksum` that
/// its list gives (`GetFileAdler32`), if the list gives one, and it has a trusted origin or a valid signature.
bool IsTrustedCode(const std::wstring& path, std::wstring_view url, std::optional<uint32_t> checksum = {});

/// `DownloadAndReplaceFile` for a program or library, which must pass `IsTrustedCode`.
Result<> DownloadAndReplaceModule(std::wstring_view url, const std::wstring& target, std::optional<uint32_t> checksum,
                                  const TransferOptions& options = {10s});

} // namespace qel

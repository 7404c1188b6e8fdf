#pragma once

#include "foundation/net/transfer.h"

#include <string>
#include <vector>

namespace qel {

/// Whether the text is a list, if only of one location and a ";".
bool HasSeveralLocations(std::wstring_view locations);

/// The locations of a list, trimmed, up to the first that is no address or doesn't serve a file list.
std::vector<std::wstring> SplitPatchUrls(std::wstring_view locations, const TransferOptions& options);

} // namespace qel

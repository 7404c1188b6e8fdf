#pragma once

#include <cstdint>
#include <string_view>

namespace qel {

/// Tells the report service of one event, in the background; nobody learns whether it arrived.
/// `event` is its name and any further parameters, as they stand in the query: "generatemid&result=3".
void SendCoreReport(uint32_t game_code, std::wstring_view event);

} // namespace qel

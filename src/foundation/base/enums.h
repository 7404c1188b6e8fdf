#pragma once

#include <type_traits>

namespace qel {

/// The number behind an enumerator, for the wire, a file or a report.
template <typename Enum>
constexpr std::underlying_type_t<Enum> ToNumber(Enum value)
{
    return static_cast<std::underlying_type_t<Enum>>(value);
}

} // namespace qel

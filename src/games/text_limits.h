#pragma once

#include "foundation/text/strings.h"

#include <string>

namespace qel {

/// How long a text of a game's description may be, whether it comes as JSON or from a file.
struct TextLimit
{
    enum class Excess
    {
        Refused, ///< A part of a path, key or address would name something else.
        Cut,     ///< The text is only ever shown.
    };

    size_t max_length;
    Excess excess = Excess::Refused;

    /// False, leaving `field` as it was, when `text` is refused.
    bool Assign(std::wstring& field, std::wstring_view text) const
    {
        text = UpToTerminator(text);
        if (text.size() > max_length && excess == Excess::Refused)
            return false;

        field = text.substr(0, max_length);
        return true;
    }
};

namespace text_limit {

constexpr TextLimit kRootKey{15};
constexpr TextLimit kGameId{31};
constexpr TextLimit kName{63};
constexpr TextLimit kShortText{255};
constexpr TextLimit kPath{259};
constexpr TextLimit kLongText{1023};
constexpr TextLimit kRegistryData{2047};

constexpr TextLimit kTitle{63, TextLimit::Excess::Cut};
constexpr TextLimit kQuestion{255, TextLimit::Excess::Cut};
constexpr TextLimit kNotice{1023, TextLimit::Excess::Cut};

} // namespace text_limit
} // namespace qel

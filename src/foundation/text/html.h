#pragma once

#include <string>
#include <string_view>

namespace qel {

/// Makes any text safe as an element's content or as a quoted attribute value.
std::wstring EscapeHtml(std::wstring_view text);

/// For a fragment from outside: keeps character references and formatting tags without attributes, such as "<b>" and
/// "<br>", and escapes everything else.
std::wstring KeepSimpleFormatting(std::wstring_view html);

} // namespace qel

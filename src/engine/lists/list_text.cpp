#include "engine/lists/list_text.h"

#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

constexpr std::wstring_view kHeaderMark = L"NFO";
constexpr size_t kHeaderNumberLength = 6;

/// Cuts the next run of characters that holds neither separator off the front of `text`.
std::wstring_view TakeToken(std::wstring_view& text, wchar_t separator, wchar_t other_separator)
{
    const auto separates = [=](wchar_t c) { return c == separator || c == other_separator; };
    const auto first = std::find_if_not(text.begin(), text.end(), separates);
    const auto last = std::find_if(first, text.end(), separates);
    text = {last, text.end()};
    return {first, last};
}

} // namespace

std::wstring_view TakeListLine(std::wstring_view& text)
{
    return TakeToken(text, L'\r', L'\n');
}

int32_t ParseListHeader(std::wstring_view line)
{
    if (!StartsWithNoCase(line, kHeaderMark))
        return 0;
    return LeadingInt(line.substr(kHeaderMark.size(), kHeaderNumberLength));
}

std::wstring_view ListFields::Text()
{
    const std::wstring_view field = TakeToken(rest_, L'"', L',');
    if (field.empty())
        ok_ = false;
    return field;
}

uint32_t ListFields::Number32()
{
    return static_cast<uint32_t>(LeadingInt(Text()));
}

uint64_t ListFields::Number64()
{
    const int64_t value = LeadingInt64(Text());
    return value < 0 ? static_cast<uint32_t>(value) : static_cast<uint64_t>(value);
}

} // namespace qel

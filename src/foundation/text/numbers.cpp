#include "foundation/text/numbers.h"

#include "foundation/text/format.h"
#include "foundation/text/strings.h"

#include <algorithm>
#include <utility>

namespace qel {

int32_t LeadingInt(std::wstring_view text)
{
    return static_cast<int32_t>(std::clamp<int64_t>(LeadingInt64(text), INT32_MIN, INT32_MAX));
}

int64_t LeadingInt64(std::wstring_view text)
{
    text = TrimLeft(text);
    const bool negative = text.starts_with(L'-');
    if (negative || text.starts_with(L'+'))
        text.remove_prefix(1);

    const std::wstring_view digits(text.begin(), std::ranges::find_if_not(text, IsDigit));
    if (digits.empty())
        return 0;

    const std::optional<int64_t> magnitude = ParseNumber<int64_t>(digits);
    if (!magnitude)
        return negative ? INT64_MIN : INT64_MAX;
    return negative ? -*magnitude : *magnitude;
}

std::optional<uint32_t> LeadingUint32(std::wstring_view text)
{
    const int64_t number = LeadingInt64(text);
    return std::in_range<uint32_t>(number) ? std::optional(static_cast<uint32_t>(number)) : std::nullopt;
}

uint64_t ParseVersionNumber(std::wstring_view text)
{
    int32_t parts[4] = {};
    size_t position = 0;
    for (int32_t& part : parts)
        part = LeadingInt(NextToken(text, L".", position));
    return MakeVersionNumber(parts[0], parts[1], parts[2], parts[3]);
}

std::wstring FormatVersionNumber(uint64_t version)
{
    const auto part = [version](int shift) { return static_cast<uint16_t>(version >> shift); };
    return Format(L"%d.%d.%d.%d", part(48), part(32), part(16), part(0));
}

} // namespace qel

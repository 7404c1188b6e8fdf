#include "foundation/text/format.h"

#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace qel {
namespace {

constexpr std::wstring_view kConversions = L"sScCdiuxXopfeg";
constexpr int kOctal = 8;
constexpr size_t kDefaultDecimals = 6;
constexpr size_t kMaxDecimals = 64;
constexpr size_t kMaxNumberLength = 400; // The largest double has 309 digits before its point.

// A format from outside must not be able to ask for gigabytes of padding.
constexpr size_t kMaxWidth = 65535;

/// What stands between a "%" and the end of its conversion.
struct Conversion
{
    std::wstring_view flags;
    size_t width = 0;
    std::optional<size_t> precision;
    bool is_wide = false;
    wchar_t letter = 0;

    bool Has(wchar_t flag) const { return flags.find(flag) != flags.npos; }
    bool IsOneOf(std::wstring_view letters) const { return letters.find(letter) != letters.npos; }
};

/// Removes the leading run of `characters` from `text`, and returns it.
std::wstring_view TakeAny(std::wstring_view& text, std::wstring_view characters)
{
    const std::wstring_view run = text.substr(0, text.find_first_not_of(characters));
    text.remove_prefix(run.size());
    return run;
}

bool Take(std::wstring_view& text, std::wstring_view prefix)
{
    const bool found = text.starts_with(prefix);
    if (found)
        text.remove_prefix(prefix.size());
    return found;
}

size_t TakeCount(std::wstring_view& text)
{
    return std::min(static_cast<size_t>(LeadingInt(TakeAny(text, L"0123456789"))), kMaxWidth);
}

/// Reads the conversion that follows a "%". Its letter is 0 when it is none that we know.
Conversion TakeConversion(std::wstring_view& text)
{
    Conversion conversion;
    conversion.flags = TakeAny(text, L"-+ #0");
    conversion.width = TakeCount(text);
    if (Take(text, L"."))
        conversion.precision = TakeCount(text);

    conversion.is_wide = Take(text, L"I64") || Take(text, L"ll");
    if (!conversion.is_wide && !Take(text, L"I32"))
        TakeAny(text, L"hlwzI");

    if (!text.empty() && kConversions.find(text.front()) != kConversions.npos)
    {
        conversion.letter = text.front();
        text.remove_prefix(1);
    }
    return conversion;
}

template <typename Number, typename... Style>
std::wstring ToDigits(Number number, Style... style)
{
    char digits[kMaxNumberLength];
    return {digits, std::to_chars(std::begin(digits), std::end(digits), number, style...).ptr};
}

std::wstring ZeroFilled(std::wstring digits, size_t length)
{
    if (digits.size() < length)
        digits.insert(0, length - digits.size(), L'0');
    return digits;
}

std::wstring Padded(const Conversion& conversion, std::wstring text)
{
    if (text.size() < conversion.width)
        text.insert(conversion.Has(L'-') ? text.size() : 0, conversion.width - text.size(), L' ');
    return text;
}

/// Zeros go between a number's prefix and its digits; blanks go around both.
std::wstring PaddedNumber(const Conversion& conversion, std::wstring_view prefix, std::wstring digits)
{
    if (conversion.Has(L'0') && !conversion.Has(L'-') && conversion.width > prefix.size())
        digits = ZeroFilled(std::move(digits), conversion.width - prefix.size());
    return Padded(conversion, digits.insert(0, prefix));
}

std::wstring_view Sign(const Conversion& conversion, bool negative)
{
    if (negative)
        return L"-";
    if (conversion.Has(L'+'))
        return L"+";
    return conversion.Has(L' ') ? L" " : L"";
}

std::wstring Render(const Conversion& conversion, std::wstring_view text)
{
    return Padded(conversion, std::wstring(text.substr(0, conversion.precision.value_or(text.size()))));
}

std::wstring Render(const Conversion& conversion, std::string_view utf8)
{
    return Render(conversion, std::wstring_view(ToWideString(utf8)));
}

std::wstring Render(const Conversion& conversion, double number)
{
    const std::chars_format style = conversion.letter == L'f'   ? std::chars_format::fixed
                                    : conversion.letter == L'e' ? std::chars_format::scientific
                                                                : std::chars_format::general;
    const auto decimals = static_cast<int>(std::min(conversion.precision.value_or(kDefaultDecimals), kMaxDecimals));
    return PaddedNumber(conversion, Sign(conversion, number < 0), ToDigits(std::abs(number), style, decimals));
}

std::wstring RenderSigned(const Conversion& conversion, int64_t number)
{
    const uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    return PaddedNumber(conversion, Sign(conversion, number < 0),
                        ZeroFilled(ToDigits(magnitude), conversion.precision.value_or(0)));
}

std::wstring RenderUnsigned(const Conversion& conversion, uint64_t number)
{
    const int base = conversion.IsOneOf(L"xXp") ? kHexadecimal : conversion.letter == L'o' ? kOctal : kDecimal;
    const size_t least_digits = conversion.letter == L'p' ? 2 * sizeof(void*) : conversion.precision.value_or(0);
    const bool marked = conversion.Has(L'#') && base == kHexadecimal && number != 0;

    const std::wstring text = PaddedNumber(conversion, marked ? L"0x" : L"", //
                                           ZeroFilled(ToDigits(number, base), least_digits));
    return conversion.IsOneOf(L"Xp") ? ToUpper(text) : text;
}

std::wstring Render(const Conversion& conversion, FormatArgument::Integer number)
{
    const auto value = static_cast<int64_t>(number.bits);
    if (conversion.IsOneOf(L"cC"))
        return Padded(conversion, std::wstring(1, static_cast<wchar_t>(value)));
    if (conversion.IsOneOf(L"feg"))
        return Render(conversion, static_cast<double>(value));
    if (conversion.IsOneOf(L"sS"))
        return RenderSigned(conversion, value);

    // As with printf, the letter says whether 32 bits are signed: servers expect "-1" from "%d" of 0xFFFFFFFF.
    const bool is_wide = number.is_wide || conversion.is_wide;
    if (conversion.IsOneOf(L"di"))
        return RenderSigned(conversion, is_wide ? value : static_cast<int32_t>(value));
    return RenderUnsigned(conversion, is_wide ? number.bits : static_cast<uint32_t>(number.bits));
}

} // namespace

std::wstring FormatList(std::wstring_view format, std::span<const FormatArgument> arguments)
{
    std::wstring result;
    for (size_t percent; (percent = format.find(L'%')) != format.npos;)
    {
        result += format.substr(0, percent);
        const std::wstring_view from_percent = format.substr(percent);
        format.remove_prefix(percent + 1);
        if (Take(format, L"%"))
        {
            result += L'%';
            continue;
        }

        const Conversion conversion = TakeConversion(format);
        if (conversion.letter == 0 || arguments.empty())
        {
            result += from_percent.substr(0, from_percent.size() - format.size());
            continue;
        }

        result += std::visit([&](auto value) { return Render(conversion, value); }, arguments.front().Get());
        arguments = arguments.subspan(1);
    }
    result += format;
    return result;
}

} // namespace qel

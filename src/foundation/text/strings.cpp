#include "foundation/text/strings.h"

#include "foundation/base/win32.h"

#include <algorithm>

namespace qel {
namespace {

constexpr char ToLowerAscii(char character)
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

std::wstring MapCase(std::wstring_view text, DWORD mapping)
{
    std::wstring mapped(text);
    const auto length = static_cast<int>(text.size());
    if (length > 0)
        LCMapStringW(LOCALE_INVARIANT, mapping, text.data(), length, mapped.data(), length);
    return mapped;
}

template <typename View>
View WithoutLeading(View text, View characters)
{
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

template <typename View>
View WithoutTrailing(View text, View characters)
{
    const size_t last = text.find_last_not_of(characters);
    return text.substr(0, last == View::npos ? 0 : last + 1);
}

template <typename View>
std::vector<View> SplitAt(View text, typename View::value_type separator)
{
    std::vector<View> fields;
    for (size_t end; (end = text.find(separator)) != View::npos; text.remove_prefix(end + 1))
        fields.push_back(text.substr(0, end));
    fields.push_back(text);
    return fields;
}

} // namespace

int CompareNoCase(std::wstring_view left, std::wstring_view right)
{
    // An empty view may have no address, which Windows would refuse.
    if (left.empty() || right.empty())
        return left.compare(right);

    const int order = CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                           static_cast<int>(right.size()), TRUE);
    return order - CSTR_EQUAL;
}

bool EqualsNoCase(std::wstring_view left, std::wstring_view right)
{
    return left.size() == right.size() && CompareNoCase(left, right) == 0;
}

bool EqualsNoCase(std::string_view left, std::string_view right)
{
    return std::ranges::equal(left, right, {}, ToLowerAscii, ToLowerAscii);
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view suffix)
{
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

size_t FindNoCase(std::wstring_view text, std::wstring_view wanted, size_t from)
{
    return ToUpper(text).find(ToUpper(wanted), from);
}

std::wstring ToLower(std::wstring_view text)
{
    return MapCase(text, LCMAP_LOWERCASE);
}

std::wstring ToUpper(std::wstring_view text)
{
    return MapCase(text, LCMAP_UPPERCASE);
}

std::wstring_view Trim(std::wstring_view text, std::wstring_view characters)
{
    return WithoutTrailing(WithoutLeading(text, characters), characters);
}

std::string_view Trim(std::string_view text, std::string_view characters)
{
    return WithoutTrailing(WithoutLeading(text, characters), characters);
}

std::wstring_view TrimLeft(std::wstring_view text, std::wstring_view characters)
{
    return WithoutLeading(text, characters);
}

std::wstring_view TrimRight(std::wstring_view text, std::wstring_view characters)
{
    return WithoutTrailing(text, characters);
}

std::wstring_view UpToTerminator(std::wstring_view text)
{
    return text.substr(0, text.find(L'\0'));
}

std::string_view UpToTerminator(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator)
{
    return SplitAt(text, separator);
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    return SplitAt(text, separator);
}

std::vector<std::wstring_view> SplitNonEmpty(std::wstring_view text, std::wstring_view separators)
{
    std::vector<std::wstring_view> fields;
    for (size_t position = 0; position < text.size();)
    {
        if (const std::wstring_view field = NextToken(text, separators, position); !field.empty())
            fields.push_back(field);
    }
    return fields;
}

std::wstring_view NextToken(std::wstring_view text, std::wstring_view delimiters, size_t& position)
{
    if (position >= text.size())
        return {};

    const std::wstring_view rest = text.substr(position);
    const std::wstring_view token = rest.substr(0, rest.find_first_of(delimiters));
    position = std::min(position + token.size() + 1, text.size());
    return token;
}

std::wstring Join(std::span<const std::wstring> items, std::wstring_view separator)
{
    std::wstring joined;
    for (const std::wstring& item : items)
    {
        if (&item != items.data())
            joined += separator;
        joined += item;
    }
    return joined;
}

std::wstring ReplaceFirst(std::wstring_view text, std::wstring_view wanted, std::wstring_view replacement)
{
    std::wstring result(text);
    if (const size_t found = text.find(wanted); found != text.npos && !wanted.empty())
        result.replace(found, wanted.size(), replacement);
    return result;
}

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view wanted, std::wstring_view replacement)
{
    std::wstring result;
    for (size_t found; !wanted.empty() && (found = text.find(wanted)) != text.npos;)
    {
        result.append(text.substr(0, found)).append(replacement);
        text.remove_prefix(found + wanted.size());
    }
    result += text;
    return result;
}

bool CopyToField(std::span<wchar_t> field, std::wstring_view text)
{
    if (field.empty())
        return false;

    const size_t copied = text.copy(field.data(), field.size() - 1);
    field[copied] = L'\0';
    return copied == text.size();
}

} // namespace qel

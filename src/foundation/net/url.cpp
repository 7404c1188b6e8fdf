#include "foundation/net/url.h"

#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

constexpr auto npos = std::wstring_view::npos;
constexpr std::wstring_view kSchemeEnd = L"://";
constexpr uint16_t kHttpPort = 80;
constexpr uint16_t kHttpsPort = 443;
constexpr wchar_t kLastAscii = 0x7F;

bool IsAlphanumeric(wchar_t character)
{
    return IsDigit(character) || (character >= L'a' && character <= L'z') || (character >= L'A' && character <= L'Z');
}

/// Neither "@" nor "\" is: parsers disagree about which host such an address names.
bool IsHostNameCharacter(wchar_t character)
{
    return IsAlphanumeric(character) || character == L'-' || character == L'.' || character == L'_' ||
           character > kLastAscii;
}

bool HasScheme(std::wstring_view text)
{
    const size_t end = text.find(kSchemeEnd);
    return end != npos && end < text.find_first_of(L"/?#");
}

/// Takes the text from the first of `delimiters` on away from `text`, and returns it.
std::wstring_view CutOff(std::wstring_view& text, std::wstring_view delimiters)
{
    const std::wstring_view tail = text.substr(std::min(text.find_first_of(delimiters), text.size()));
    text.remove_suffix(tail.size());
    return tail;
}

bool ParseAuthority(std::wstring_view host, Url& url)
{
    std::wstring_view port;
    if (host.starts_with(L'['))
    {
        port = CutOff(host, L"]");
        host.remove_prefix(1);
        if (port.empty() || host.find_first_not_of(L"0123456789abcdefABCDEF:.") != npos)
            return false;
        port.remove_prefix(1);
    }
    else
    {
        port = CutOff(host, L":");
        if (!std::ranges::all_of(host, IsHostNameCharacter))
            return false;
    }

    url.host = ToLower(host);
    if (!port.empty())
        url.port = port.starts_with(L':') ? ParseNumber<uint16_t>(port.substr(1)).value_or(0) : 0;
    return !url.host.empty() && url.port != 0;
}

} // namespace

bool Url::IsLoopback() const
{
    constexpr size_t kOctets = 4;
    const auto is_octet = [](std::wstring_view text) { return ParseNumber<uint8_t>(text).has_value(); };
    const std::vector<std::wstring_view> parts = Split(host, L'.');
    return host == L"localhost" || host == L"::1" ||
           (parts.size() == kOctets && parts.front() == L"127" && std::ranges::all_of(parts, is_octet));
}

std::wstring Url::Origin() const
{
    std::wstring origin =
        Format(host.find(L':') == npos ? L"%s://%s" : L"%s://[%s]", IsSecure() ? L"https" : L"http", host);
    if (port != (IsSecure() ? kHttpsPort : kHttpPort))
        origin += Format(L":%u", port);
    return origin;
}

std::wstring Url::PathAndQuery() const
{
    return Format(query.empty() ? L"%s%s" : L"%s%s?%s", path.empty() ? L"/" : L"", path, query);
}

std::optional<Url> ParseUrl(std::wstring_view text)
{
    text = Trim(text);
    if (std::ranges::any_of(text, IsControlCharacter))
        return std::nullopt;

    Url url;
    if (HasScheme(text))
    {
        if (StartsWithNoCase(text, L"https://"))
            url = {.scheme = Url::Scheme::Https, .port = kHttpsPort};
        else if (!StartsWithNoCase(text, L"http://"))
            return std::nullopt;
        text.remove_prefix(text.find(kSchemeEnd) + kSchemeEnd.size());
    }

    CutOff(text, L"#");
    if (const std::wstring_view query = CutOff(text, L"?"); !query.empty())
        url.query = query.substr(1);
    url.path = CutOff(text, L"/");
    return ParseAuthority(text, url) ? std::optional(url) : std::nullopt;
}

std::optional<Url> ResolveUrl(const Url& base, std::wstring_view reference)
{
    if (HasScheme(reference))
        return ParseUrl(reference);
    if (reference.starts_with(L"//"))
        return ParseUrl(Format(L"%s:%s", base.IsSecure() ? L"https" : L"http", reference));
    if (reference.starts_with(L'/'))
        return ParseUrl(base.Origin().append(reference));

    std::wstring_view path = base.path.empty() ? std::wstring_view(L"/") : base.path;
    if (!reference.starts_with(L'?'))
        path = path.substr(0, path.rfind(L'/') + 1);
    return ParseUrl(base.Origin().append(path).append(reference));
}

std::wstring PercentEncode(std::string_view bytes, std::string_view keep)
{
    std::wstring encoded;
    for (const char character : bytes)
    {
        const auto byte = static_cast<uint8_t>(character);
        if (IsAlphanumeric(byte) || keep.find(character) != npos)
            encoded += byte;
        else
            encoded += Format(L"%%%02X", byte);
    }
    return encoded;
}

std::wstring EscapeUrlComponent(std::wstring_view text)
{
    return PercentEncode(AsText(Utf16ToUtf8(text)), "-._~");
}

std::wstring PercentDecode(std::wstring_view text)
{
    constexpr size_t kDigits = 2;
    const std::string escaped = ToUtf8String(text);
    Bytes bytes;
    for (size_t at = 0; at < escaped.size(); ++at)
    {
        std::optional<uint8_t> byte = static_cast<uint8_t>(escaped[at]);
        if (escaped[at] == '%')
        {
            const std::string_view digits = std::string_view(escaped).substr(at + 1, kDigits);
            byte = digits.size() == kDigits ? ParseNumber<uint8_t>(digits, kHexadecimal) : std::nullopt;
            at += kDigits;
        }
        if (byte.value_or(0) == 0)
            return {};
        bytes.push_back(*byte);
    }
    return Utf8ToUtf16(bytes);
}

} // namespace qel

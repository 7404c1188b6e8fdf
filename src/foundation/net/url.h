#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

/// An http or https address, taken apart.
struct Url
{
    enum class Scheme
    {
        Http,
        Https,
    };

    Scheme scheme = Scheme::Http;
    std::wstring host;  ///< In lower case; an IPv6 address is without its brackets.
    uint16_t port = 80; ///< The scheme's own when the address names none.
    std::wstring path;  ///< As written, with its leading slash; empty when the address has none.
    std::wstring query; ///< Without the question mark.

    bool IsSecure() const { return scheme == Scheme::Https; }
    bool IsLoopback() const;

    /// "https://host:8443"; the scheme's own port is left out.
    std::wstring Origin() const;

    /// What a request line names: "/path?query".
    std::wstring PathAndQuery() const;

    std::wstring ToString() const { return Origin() + PathAndQuery(); }
};

/// A text without a scheme is http, blanks around it are ignored and a fragment is dropped.
/// Empty for another scheme, a missing or malformed host or port, a user name, or a control character.
std::optional<Url> ParseUrl(std::wstring_view text);

/// Where a link or a redirect leads from the document at `base`.
std::optional<Url> ResolveUrl(const Url& base, std::wstring_view reference);

/// Writes each byte as "%XX", except for ASCII letters, digits and the characters of `keep`.
std::wstring PercentEncode(std::string_view bytes, std::string_view keep);

/// Makes any text safe as one query value, form value or path segment: UTF-8, percent-encoded.
std::wstring EscapeUrlComponent(std::wstring_view text);

/// Takes the escapes for UTF-8, and leaves "+" alone. Empty when an escape is malformed or stands for a zero.
std::wstring PercentDecode(std::wstring_view text);

} // namespace qel

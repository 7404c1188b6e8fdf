#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

/// The fields of a passport text, "YH<version>:<name>:…". It is a credential: keep it out of logs and reports.
struct Passport
{
    uint8_t version = 0;
    std::wstring name;
    uint8_t code = 0; ///< The player's server partition.
    int32_t serial_number = 0;
    int32_t first_value = 0;  ///< From version 20 on.
    int32_t second_value = 1; ///< From version 20 on.
    std::wstring tail;
};

/// Empty when the text doesn't begin like a passport, or has too few fields for its version.
std::optional<Passport> ParsePassport(std::wstring_view text);

/// The serial number, in decimal, of the first passport in a command line: "0" when what begins like one is none, and
/// empty when nothing does.
std::wstring ExtractPassportNumber(std::wstring_view command_line);

/// What a sign-in token carries. A member that its JSON lacks is empty.
struct WebToken
{
    std::wstring token;
    std::wstring game_id;
};

/// The credential that the host passes on the command line.
class LaunchToken
{
public:
    enum class Kind
    {
        Plain,
        Passport,
        Platform,
        SignIn,
    };

    LaunchToken() = default;
    explicit LaunchToken(std::wstring text) { Parse(std::move(text)); }

    /// False only for a passport that ends too early, which then counts as plain.
    bool Parse(std::wstring text);

    Kind GetKind() const { return kind_; }
    const std::wstring& RawText() const { return raw_text_; }

    /// These two hold their defaults for a token of another kind.
    const Passport& GetPassport() const { return passport_; }
    const WebToken& GetWebToken() const { return web_token_; }

private:
    Kind kind_ = Kind::Plain;
    std::wstring raw_text_;
    Passport passport_;
    WebToken web_token_;
};

} // namespace qel

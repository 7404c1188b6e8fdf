#include "foundation/process/launch_token.h"

#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

constexpr std::wstring_view kSeparator = L":";
constexpr std::wstring_view kPassportPrefix = L"YH";
constexpr std::wstring_view kPlatformPrefix = L"TWV";
constexpr std::wstring_view kSignInPrefix = L"SIGNIN";

constexpr uint8_t kFirstVersionWithCode = 12;
constexpr uint8_t kFirstVersionWithValues = 20;

/// Before the code had a field of its own, it was the serial number's top byte.
constexpr int kCodeShift = 24;

bool FirstFieldBegins(std::wstring_view text, std::wstring_view prefix)
{
    return StartsWithNoCase(TrimLeft(text, kSeparator), prefix);
}

WebToken ParseWebToken(std::wstring_view text)
{
    text.remove_prefix(std::min(text.size(), kSignInPrefix.size() + kSeparator.size()));
    const JsonValue json = JsonValue::Parse(text).value_or(JsonValue());
    return {json[L"webtoken"].StringOrEmpty(), json[L"gid"].StringOrEmpty()};
}

} // namespace

std::optional<Passport> ParsePassport(std::wstring_view text)
{
    if (!FirstFieldBegins(text, kPassportPrefix))
        return std::nullopt;

    const std::vector<std::wstring_view> fields = SplitNonEmpty(text, kSeparator);
    auto field = fields.begin();
    const auto next = [&] { return field != fields.end() ? *field++ : std::wstring_view(); };

    Passport passport;
    passport.version = static_cast<uint8_t>(LeadingInt(next().substr(kPassportPrefix.size())));
    passport.name = next();
    if (passport.version >= kFirstVersionWithCode)
        passport.code = static_cast<uint8_t>(LeadingInt(next()));

    passport.serial_number = LeadingInt(next());
    if (passport.version < kFirstVersionWithCode)
        passport.code = static_cast<uint8_t>(passport.serial_number >> kCodeShift);

    if (passport.version >= kFirstVersionWithValues)
    {
        passport.first_value = LeadingInt(next());
        passport.second_value = LeadingInt(next());
    }

    passport.tail = next();
    if (passport.tail.empty())
        return std::nullopt;
    return passport;
}

std::wstring ExtractPassportNumber(std::wstring_view command_line)
{
    const size_t start = command_line.find(kPassportPrefix);
    if (start == std::wstring_view::npos)
        return {};

    const std::wstring_view rest = command_line.substr(start);
    const std::optional<Passport> passport = ParsePassport(rest.substr(0, rest.find_first_of(L" '\"")));
    return std::to_wstring(passport ? passport->serial_number : 0);
}

bool LaunchToken::Parse(std::wstring text)
{
    // Nothing of an earlier token survives, not even its web token.
    *this = {};
    raw_text_ = std::move(text);

    if (FirstFieldBegins(raw_text_, kPassportPrefix))
    {
        std::optional<Passport> passport = ParsePassport(raw_text_);
        if (!passport)
            return false;

        kind_ = Kind::Passport;
        passport_ = std::move(*passport);
    }
    else if (FirstFieldBegins(raw_text_, kPlatformPrefix))
    {
        kind_ = Kind::Platform;
    }
    else if (FirstFieldBegins(raw_text_, kSignInPrefix))
    {
        kind_ = Kind::SignIn;
        web_token_ = ParseWebToken(raw_text_);
    }
    return true;
}

} // namespace qel

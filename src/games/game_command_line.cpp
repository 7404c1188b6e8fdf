#include "games/game_command_line.h"

#include "foundation/json/json.h"
#include "foundation/log/secrets.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

namespace qel {
namespace {

constexpr std::wstring_view kSessionPlaceholder = L"%SID%";
constexpr size_t kMaxSessionIdLength = 31;
constexpr size_t kNone = std::wstring_view::npos;

std::wstring ExpandCommandLine(std::wstring_view command_line_info, const LaunchArguments& arguments)
{
    const std::pair<std::wstring_view, std::wstring_view> placeholders[] = {
        {L"%DOM%", arguments.passport},
        {kSessionPlaceholder, arguments.session_id},
        {L"%M3VT%", arguments.m3vt},
        {L"%MSN%", arguments.serial_text.empty() ? L"0" : arguments.serial_text.c_str()},
        {L"%ARG%", arguments.pass_argument},
        {L"%LOC%", arguments.locale},
    };

    std::wstring text(command_line_info);
    for (const auto& [placeholder, value] : placeholders)
        text = ReplaceFirst(text, placeholder, value);
    return text;
}

std::wstring BuildLaunchArgumentJson(std::wstring_view command_line_info, const LaunchArguments& arguments)
{
    JsonObject members{
        {L"passport", arguments.passport},
        {L"zrlogsessionid", ParseNumber<uint64_t>(arguments.session_id).value_or(0)},
        {L"m3vt", arguments.m3vt},
        // The serial number was printed with a sign, which the upper half of its range comes back from.
        {L"zorunsn", static_cast<uint32_t>(LeadingInt64(arguments.serial_text))},
        {L"locale", arguments.locale},
    };

    for (const std::wstring_view text : {std::wstring_view(arguments.pass_argument), command_line_info})
    {
        if (const std::optional<JsonValue> more = JsonValue::Parse(text))
            members.insert(members.end(), more->Members().begin(), more->Members().end());
    }
    return JsonValue(std::move(members)).ToText();
}

std::wstring_view WithoutProgram(std::wstring_view command_line)
{
    command_line = Trim(command_line);
    const size_t end = command_line.starts_with(L'"') ? command_line.find(L'"', 1) : command_line.find(L' ');
    return end == kNone ? std::wstring_view() : Trim(command_line.substr(end + 1));
}

} // namespace

std::wstring BuildArgumentText(std::wstring_view command_line_info, const LaunchArguments& arguments)
{
    const bool is_template = !command_line_info.empty() && !JsonValue::Parse(command_line_info);
    return is_template ? ExpandCommandLine(command_line_info, arguments)
                       : BuildLaunchArgumentJson(command_line_info, arguments);
}

LaunchArguments MaskCredentials(LaunchArguments arguments)
{
    for (std::wstring* secret : {&arguments.passport, &arguments.m3vt})
    {
        if (secret->empty())
            continue;

        arguments.pass_argument = ReplaceAll(arguments.pass_argument, *secret, kSecretMask);
        *secret = kSecretMask;
    }
    return arguments;
}

std::optional<std::wstring> CGame::ExtractSid(std::wstring_view command_line) const
{
    const std::wstring_view pattern = info_.command_line_info;
    const size_t placeholder = pattern.find(kSessionPlaceholder);
    if (placeholder == kNone)
        return std::nullopt;

    // The literal text on either side, up to the neighbouring placeholders.
    const std::wstring_view prefix = Split(pattern.substr(0, placeholder), L'%').back();
    const std::wstring_view suffix = Split(pattern.substr(placeholder + kSessionPlaceholder.size()), L'%').front();

    std::wstring_view text = WithoutProgram(command_line);
    const size_t start = text.find(prefix);
    if (start == kNone)
        return std::nullopt;

    text.remove_prefix(start + prefix.size());
    if (!suffix.empty())
        text = text.substr(0, text.find(suffix, prefix.empty() ? 0 : 1));
    return std::wstring(text.substr(0, kMaxSessionIdLength));
}

} // namespace qel

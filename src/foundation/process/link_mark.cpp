#include "foundation/process/link_mark.h"

#include "foundation/base/win32.h"
#include "foundation/net/url.h"
#include "foundation/text/encoding.h"
#include "foundation/text/strings.h"

namespace qel {
namespace {

constexpr wchar_t kMarkName[] = L"QEL_LINK_RUN";

// What a link may hold as it stands: the host's decoding turns every other byte back.
constexpr std::string_view kKeptInLinks = "-._~:/' =?&";

} // namespace

bool IsLinkRun()
{
    return GetEnvironmentVariableW(kMarkName, nullptr, 0) != 0;
}

void MarkLinkRun()
{
    SetEnvironmentVariableW(kMarkName, L"1");
}

bool IsLinkText(std::wstring_view arguments)
{
    const std::wstring_view text = TrimLeft(arguments, L" \t\"");
    return StartsWithNoCase(text, L"qel:") || StartsWithNoCase(text, L"qelj:");
}

std::wstring AsLinkArguments(std::wstring_view arguments)
{
    const std::wstring_view text = Trim(arguments, L" \t");
    if (text.starts_with(L'"') && IsLinkText(text))
        return std::wstring(text); // encoded already, as a browser passed it
    const std::wstring link = IsLinkText(text) ? std::wstring(text) : L"qel:// " + std::wstring(text);
    return L'"' + PercentEncode(ToUtf8String(link), kKeptInLinks) + L'"';
}

std::wstring KeepLinkMark(std::wstring_view arguments)
{
    return IsLinkRun() ? AsLinkArguments(arguments) : std::wstring(arguments);
}

} // namespace qel

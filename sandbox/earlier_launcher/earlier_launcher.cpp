// Stands in for a copy of the launcher from a build that knew nothing of links' limits, as an install put it into a
// game's folder: it says that it is the launcher, bears no build's name, and takes a link's command line as it comes,
// starting whatever its -patchcmd names.

#include "foundation/net/url.h"
#include "foundation/process/process.h"
#include "foundation/text/strings.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t* arguments, int)
{
    constexpr std::wstring_view kCommandSwitch = L"-patchcmd:";

    const std::wstring decoded = qel::PercentDecode(qel::Trim(arguments, L"\" "));
    const size_t at = decoded.find(kCommandSwitch);
    if (at == decoded.npos)
        return 1;

    size_t start = at + kCommandSwitch.size();
    const bool quoted = decoded[start] == L'\'';
    start += quoted;
    const std::wstring command = decoded.substr(start, decoded.find(quoted ? L'\'' : L' ', start) - start);
    return qel::StartProcess({}, command, {}) ? 0 : 1;
}

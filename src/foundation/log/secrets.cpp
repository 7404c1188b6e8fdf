#include "foundation/log/secrets.h"

#include <algorithm>

namespace qel {
namespace {

// The last is how an activation link carries its token.
constexpr std::wstring_view kSecretIntroducers[] = {L"-token:", L"-registermidtoken:", L"-m3vt:", L"?token="};

} // namespace

std::wstring MaskCommandLine(std::wstring_view command_line)
{
    std::wstring masked(command_line);
    for (const std::wstring_view introducer : kSecretIntroducers)
    {
        for (size_t start = masked.find(introducer); start != std::wstring::npos;
             start = masked.find(introducer, start))
        {
            start += introducer.size();
            const bool quoted = masked[start] == L'\'';
            start += quoted;

            const size_t end = std::min(masked.find(quoted ? L'\'' : L' ', start), masked.size());
            masked.replace(start, end - start, kSecretMask);
        }
    }
    return masked;
}

} // namespace qel

#include "engine/lists/setup_location.h"

namespace qel {

SetupLocation SetupLocation::Parse(std::wstring_view text)
{
    const size_t blank = text.find(L' ');
    if (blank == text.npos)
        return {.url = std::wstring(text)};
    return {.url = std::wstring(text.substr(0, blank)), .arguments = std::wstring(text.substr(blank + 1))};
}

std::wstring GetUrlFileName(std::wstring_view url)
{
    const size_t slash = url.rfind(L'/');
    return std::wstring(slash == url.npos ? url : url.substr(slash + 1));
}

std::wstring GetUrlFolder(std::wstring_view url)
{
    const size_t slash = url.rfind(L'/');
    return std::wstring(url.substr(0, slash == url.npos ? 0 : slash));
}

} // namespace qel

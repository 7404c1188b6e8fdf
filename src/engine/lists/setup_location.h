#pragma once

#include <string>
#include <string_view>

namespace qel {

/// Where something to install comes from: an address and, after a blank, the arguments of a setup program.
struct SetupLocation
{
    static SetupLocation Parse(std::wstring_view text);

    std::wstring url;
    std::wstring arguments;
};

/// What follows the last "/", or all of `url` without one. It is untrusted.
std::wstring GetUrlFileName(std::wstring_view url);

/// What precedes the last "/"; empty without one.
std::wstring GetUrlFolder(std::wstring_view url);

} // namespace qel

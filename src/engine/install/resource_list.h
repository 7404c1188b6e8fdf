#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel {

// A setup package carries the launcher's own files as resources, and a list of where they go.

enum class RegistrationType : int32_t
{
    None = 0,
    FirewallException = 1,
};

struct ResourceEntry
{
    uint16_t resource = 0;
    std::wstring file_name;

    /// May hold folder tokens.
    std::wstring destination;

    RegistrationType registration = RegistrationType::None;
    std::wstring firewall_name;
};

/// One entry for each line of tab-separated fields. Empty, with the reason logged, when a line lacks a field, has one
/// that is too long or an unsafe file name, or names the file or the destination of an earlier line, as Windows
/// compares names.
std::optional<std::vector<ResourceEntry>> ParseResourceList(std::wstring_view text);

} // namespace qel

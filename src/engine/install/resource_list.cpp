#include "engine/install/resource_list.h"

#include "foundation/base/win32.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/log/log.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "games/name_gate.h"

#include <algorithm>

namespace qel {
namespace {

enum Field : size_t
{
    kResourceField,
    kFileNameField,
    kDestinationField,
    kRegistrationField,
    kFirewallNameField,
};

std::optional<ResourceEntry> ParseResourceLine(std::wstring_view line)
{
    const std::vector<std::wstring_view> fields = SplitNonEmpty(TrimRight(line), L"\t");
    const auto is_too_long = [](std::wstring_view field) { return field.size() >= MAX_PATH; };
    if (fields.size() <= kRegistrationField || std::ranges::any_of(fields, is_too_long))
    {
        Log(L"The number of Item : %d", fields.size());
        return std::nullopt;
    }

    ResourceEntry entry{.resource = static_cast<uint16_t>(LeadingInt(fields[kResourceField])),
                        .file_name = std::wstring(fields[kFileNameField]),
                        .destination = std::wstring(fields[kDestinationField]),
                        .registration = static_cast<RegistrationType>(LeadingInt(fields[kRegistrationField]))};
    if (entry.registration == RegistrationType::None)
        return entry;

    if (fields.size() <= kFirewallNameField)
    {
        Log(L"File Nmae : %s", entry.file_name);
        Log(L"Reg Type(%d), The number of Item : %d", entry.registration, fields.size());
        return std::nullopt;
    }
    entry.firewall_name = fields[kFirewallNameField];
    return entry;
}

/// Each file is unpacked under its name, and then put at its destination. Empty when both are sound and new.
std::optional<std::wstring> FindNameFault(const ResourceEntry& entry, FileNameSet& names, FileNameSet& destinations)
{
    const std::optional<std::wstring> name = NameGate::Clean(entry.file_name);
    if (!name)
        return Format(L"File Name is wrong : %s", entry.file_name);
    if (const std::optional<std::wstring> earlier = names.Add(*name))
        return Format(L"Two files of the list reach one file : %s / %s", *earlier, *name);
    if (const std::optional<std::wstring> earlier = destinations.Add(entry.destination))
        return Format(L"Two files of the list reach one file : %s / %s", *earlier, entry.destination);
    return std::nullopt;
}

} // namespace

std::optional<std::vector<ResourceEntry>> ParseResourceList(std::wstring_view text)
{
    std::vector<ResourceEntry> entries;
    FileNameSet names;
    FileNameSet destinations;
    for (const std::wstring_view line : SplitNonEmpty(text, L"\r\n"))
    {
        std::optional<ResourceEntry> entry = ParseResourceLine(line);
        if (!entry)
            return std::nullopt;

        if (const std::optional<std::wstring> fault = FindNameFault(*entry, names, destinations))
        {
            Log(L"%s", *fault);
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

} // namespace qel

#include "services/settings/settings.h"

#include "foundation/base/enums.h"
#include "foundation/net/url.h"
#include "foundation/registry/registry.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

// In the machine's part of the registry, so that only an administrator can send the launcher elsewhere.
constexpr std::wstring_view kOverridesKey = L"HKLM\\SOFTWARE\\Zorun\\QEL\\Settings";

struct SettingRow
{
    std::wstring_view name;
    std::wstring_view default_value;
};

constexpr SettingRow kSettings[] = {
#define QEL_SETTING(name, default_value) {L"" #name, default_value},
#include "services/settings/settings.def"
#undef QEL_SETTING
};

} // namespace

std::wstring GetSetting(Setting setting)
{
    const SettingRow& row = kSettings[ToNumber(setting)];
    const std::wstring value = GetSettingOverride(row.name).value_or(std::wstring(row.default_value));
    return row.name.ends_with(L"Url") ? std::wstring(TrimRight(value, L"/")) : value;
}

bool IsPublisherOrigin(std::wstring_view origin)
{
    const std::optional<Url> given = ParseUrl(origin);
    if (!given || !given->path.empty() || !given->query.empty())
        return false;

    return std::ranges::any_of(kSettings, [&](const SettingRow& row) {
        const std::optional<Url> url =
            row.name.ends_with(L"Url") ? ParseUrl(GetSetting(static_cast<Setting>(&row - kSettings))) : std::nullopt;
        return url && url->Origin() == given->Origin();
    });
}

std::optional<std::wstring> GetSettingOverride(std::wstring_view name)
{
    return RegQueryValueByPath(kOverridesKey, std::wstring(name)).Text();
}

} // namespace qel

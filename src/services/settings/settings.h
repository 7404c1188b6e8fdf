#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel {

/// What differs from one publisher to the next. settings.def describes each.
enum class Setting
{
#define QEL_SETTING(name, default_value) name,
#include "services/settings/settings.def"
#undef QEL_SETTING
};

/// This machine's override when there is one, else the default. An address comes without a slash at its end.
std::wstring GetSetting(Setting setting);

/// Whether a web origin ("https://www.zorun.example") is that of an address of the publisher's in the settings.
bool IsPublisherOrigin(std::wstring_view origin);

/// This machine's override of the setting, or of the address in the resource library, that has this name.
std::optional<std::wstring> GetSettingOverride(std::wstring_view name);

} // namespace qel

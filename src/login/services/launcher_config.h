#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

/// The player's choices that outlive a run. A flag is a byte of the file; any value but 0 means yes.
struct LauncherConfig
{
    uint8_t show_registered_pc_notice = 1;
    uint8_t show_vopass_complete_notice = 1;

    // Carried from load to save unchanged.
    uint8_t first_flag = 0;
    uint8_t second_flag = 1;
    uint32_t extra_value = 0;

    bool operator==(const LauncherConfig&) const = default;
};

/// "Config.cfg" in the launcher's data folder, which is created when missing. Empty when that can't be done.
std::optional<std::wstring> GetLauncherConfigPath();

/// Empty when the file is missing or damaged; the defaults then apply.
std::optional<LauncherConfig> LoadLauncherConfig();

/// A failure leaves the old file as it was.
bool SaveLauncherConfig(const LauncherConfig& config);

} // namespace qel

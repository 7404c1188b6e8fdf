#include "login/services/launcher_config.h"

#include "foundation/files/folders.h"
#include "foundation/serial/stream_file.h"
#include "foundation/text/path.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel {

namespace {

// Each version added one field.
constexpr uint32_t kVersionWithRegisteredPcNotice = 101;
constexpr uint32_t kVersionWithVopassNotice = 102;
constexpr uint32_t kVersionWithExtraValue = 103;

} // namespace

std::optional<std::wstring> GetLauncherConfigPath()
{
    const std::optional<std::wstring> folder = GetQELDataFolder(LoadString(Text::CompanyName), IfMissing::Create);
    if (!folder)
        return std::nullopt;
    return JoinPath(*folder, L"Config.cfg");
}

std::optional<LauncherConfig> LoadLauncherConfig()
{
    const std::optional<std::wstring> path = GetLauncherConfigPath();
    std::optional<CISmartStream> stream = path ? LoadSmartStreamFile(*path) : std::nullopt;
    if (!stream)
        return std::nullopt;

    // The signature isn't compared: a later version's file holds more than is read here.
    LauncherConfig config;
    const uint32_t version = stream->ReadU32();
    config.first_flag = stream->ReadU8();
    config.second_flag = stream->ReadU8();
    if (version >= kVersionWithRegisteredPcNotice)
        config.show_registered_pc_notice = stream->ReadU8();
    if (version >= kVersionWithVopassNotice)
        config.show_vopass_complete_notice = stream->ReadU8();
    if (version >= kVersionWithExtraValue)
        config.extra_value = stream->ReadU32();
    return config;
}

bool SaveLauncherConfig(const LauncherConfig& config)
{
    COSmartStream stream;
    stream.WriteU32(kVersionWithExtraValue);
    stream.WriteU8(config.first_flag);
    stream.WriteU8(config.second_flag);
    stream.WriteU8(config.show_registered_pc_notice);
    stream.WriteU8(config.show_vopass_complete_notice);
    stream.WriteU32(config.extra_value);

    const std::optional<std::wstring> path = GetLauncherConfigPath();
    return path && stream.Encode({.checksum = true}) && SaveSmartStreamFile(*path, stream);
}

} // namespace qel

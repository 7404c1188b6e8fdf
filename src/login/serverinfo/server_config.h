#pragma once

#include "login/serverinfo/server_info_entry.h"

#include <map>
#include <optional>
#include <vector>

namespace qel {

/// The servers of each kind, in order. No list is empty.
using ServerInfoMap = std::map<ServerKind, std::vector<ServerInfoEntry>>;

/// What "zqconew.cfg" says (docs/formats.md).
struct ServerConfig
{
    ServerInfoMap servers;
    std::optional<bool> ignore_force_redirect;
    std::optional<std::wstring> note_base_url;
};

/// Empty unless the document is XML with the root "ServerConfig".
std::optional<ServerConfig> ParseServerConfig(std::string_view document);

} // namespace qel

#pragma once

#include "foundation/net/winhttp_client.h"

// The publisher's launcher API. Each call is one request, with no retry, no cache and no opinion on the status.

namespace qel {

/// The game's information as JSON; status 204 when there is none for `key`.
Result<HttpAnswer> LauncherApiGetGameInfo(std::wstring_view key);

Result<HttpAnswer> LauncherApiGetMaintenanceInfo(uint32_t game_code);

/// The game's patch location as plain text; empty or "None" when it has none.
Result<HttpAnswer> LauncherApiGetPatchUrl(uint32_t game_code, HANDLE cancel = nullptr);
Result<HttpAnswer> LauncherApiPostPatchUrl(uint32_t game_code, std::wstring_view patch_url, HANDLE cancel = nullptr);

} // namespace qel

#pragma once

#include "engine/lists/file_list_cache.h"

#include <cstdint>
#include <string>

namespace qel {

struct PatchCheckResult
{
    const std::wstring& GetPatchUrl() const { return url; }

    bool needed = false;

    /// The game's patch location. It may be known although no patch is needed.
    std::wstring url;
};

/// Whether the server's list is a later release than the one cached in the game's `folder`: by its time where both
/// have one, else by its bytes. Without a cache it never is.
PatchCheckResult CheckPatchUpdate(uint32_t game_code, const std::wstring& folder);

/// The game's patch location according to the web API. Empty when it has none or doesn't answer.
std::wstring QueryPatchUrl(uint32_t game_code);

struct StorePatchUrlResult
{
    bool stored = false;

    /// The web API's HTTP status, or the transport's error when the request didn't go through.
    uint32_t status = 0;
};

/// After a good patch: records the list that it `applied` as the cache, drops the restore flag and tells the web API
/// the location. Of several `locations` it takes the last that serves a list. Without an applied list (the empty
/// cache), the cache becomes the list that the location serves now.
StorePatchUrlResult StorePatchUrl(uint32_t game_code, const std::wstring& locations, const std::wstring& folder,
                                  const FileListCache& applied);

} // namespace qel

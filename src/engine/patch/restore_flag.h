#pragma once

#include <cstdint>
#include <string>

namespace qel {

enum class RestoreKind : int32_t
{
    None = 0,
    LaunchFailed = 1,
    PatchCancelled = 2,
};

/// A file in the game's folder that makes the next launch patch from `restore_url` first.
struct RestoreFlag
{
    std::wstring restore_url;
    RestoreKind kind = RestoreKind::None;
};

bool WriteRestoreFlag(uint32_t game_code, const std::wstring& url, const std::wstring& folder, RestoreKind kind);

/// Reading removes the flag. One that is damaged or can't be removed reads as the empty flag, so none is used twice.
RestoreFlag ReadRestoreFlag(uint32_t game_code, const std::wstring& folder);

void DeleteRestoreFlag(uint32_t game_code, const std::wstring& folder);

} // namespace qel

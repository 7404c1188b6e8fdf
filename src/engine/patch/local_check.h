#pragma once

#include "engine/lists/patch_down_info.h"
#include "engine/lists/size_account.h"

namespace qel {

/// Compares the files in `install_folder` with `info.list`. Those that are missing or differ go onto `info`'s patch
/// and download lists and into `account`; those that prove current get the list's time. Each entry adds its size to
/// the job's done bytes. False after a cancel, or with the job's error set.
bool CheckFilesAgainstList(uint32_t game_code, const std::wstring& install_folder, CPatchDownInfo& info,
                           PatchSizeAccount& account);

} // namespace qel

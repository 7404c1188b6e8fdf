#pragma once

// The launcher's own files in a game's folder, which no name of a release, package, manifest or delete list may reach:
// a game file of such a name would be lost to the launcher's work, or the launcher's to the game's.

#include "foundation/files/untrusted_name.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

/// The state files, beside the game's code in decimal: the last patch's list, and a restore to come.
constexpr wchar_t kFileListCacheSuffix[] = L"_QEL_v2";
constexpr wchar_t kRestoreFlagSuffix[] = L"_QEL_RESTORE_FLAG";

/// The record of an object manifest's files, before the game's code in decimal.
constexpr wchar_t kManifestRecordPrefix[] = L"rfm-manifest-";

/// What the launcher builds beside a game file while it writes it: a delta's output, an object's temporary files, and
/// a file in use that it moved aside until the next reboot, as `<file>.<digit>.__reboot__.bak`.
constexpr wchar_t kDeltaOutputSuffix[] = L".new";
constexpr wchar_t kObjectWholeSuffix[] = L".zrgz";
constexpr wchar_t kObjectDeltaSuffix[] = L".zrdelta";
constexpr wchar_t kRebootAsideSuffix[] = L".__reboot__.bak";
constexpr int kRebootAsideNames = 10;

/// A name that reaches one of the launcher's files, and that file: its own name, or the name of the game file that it
/// is built beside.
struct ReservedNameClash
{
    std::wstring name;
    std::wstring launchers;
};

/// The first of `names` that reaches one of the launcher's files in the folder of the game `game_code`: a state file,
/// the manifest's record, the copy of the game's information (`<code>.dat`, `<code>_<service>.dat`), anything in a
/// work folder (`QEL_patch`, `Download\<code>`), or a file that the launcher builds beside another of `names`.
/// A game code of 0 stands for a folder of no game's, where only the last two kinds are the launcher's.
std::optional<ReservedNameClash> FindReservedName(const FileNameSet& names, uint32_t game_code);

} // namespace qel

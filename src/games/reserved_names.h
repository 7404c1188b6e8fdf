#pragma once

// The launcher's own names in a game's folder. Everything that writes, deletes or keeps one of them takes the name from
// here, and no name of a release, package, manifest or delete list may reach one: a game file of such a name would be
// lost to the launcher's work, or the launcher's to the game's.

#include "foundation/files/untrusted_name.h"
#include "foundation/log/log.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

/// The files that the launcher keeps in a game's folder, each named after the game's code in decimal.
enum class OwnFile
{
    FileListCache,    ///< The last patch's list.
    OldFileListCache, ///< The list in the format before, which is only ever deleted.
    RestoreFlag,      ///< A restore to come.
    ManifestRecord,   ///< The files that an object manifest put in place.
};

/// The name of `file` for the game `game_code`.
std::wstring OwnFileName(OwnFile file, uint32_t game_code);

/// The folder in which a patch works inside the game's folder when it has no folder of downloads.
constexpr wchar_t kPatchWorkFolder[] = L"QEL_patch";

/// The launcher's modules. They go into the folder of a game that the launcher uninstalls, where a game may keep a file
/// of the same name, such as a launcher of ours that it ships: so they are no reserved names, and a copy replaces only
/// a file that is one of our modules (`IsLauncherProgram`).
constexpr wchar_t kHostFileName[] = L"QEL.exe";
constexpr wchar_t kHost64FileName[] = L"QEL64.exe";
constexpr wchar_t kLibraryFileName[] = L"QELDll.dll";
constexpr wchar_t kResourceFileName[] = L"QELResource.dll";

/// What goes into a game's folder for its uninstall, in the order of copying, together with the game's information.
constexpr const wchar_t* kUninstallModules[] = {kResourceFileName, kLibraryFileName, kHostFileName};

/// Every module of ours that can lie in a game's folder.
constexpr const wchar_t* kModuleFileNames[] = {kHostFileName, kHost64FileName, kLibraryFileName, kResourceFileName};

/// What a launcher that runs from a game's folder keeps there of its own, and so what a patch of that folder leaves
/// alone wherever it lies below.
constexpr const wchar_t* kLauncherFilesBesideHost[] = {kHostFileName, kLibraryFileName, kResourceFileName,
                                                       kLogFileName};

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

/// The first of `names` that reaches one of the launcher's files in the folder of the game `game_code`, as a file or
/// as a folder above one: an `OwnFile`, the copy of the game's information (`<code>.dat`, `<code>_<service>.dat`),
/// anything in a work folder (`QEL_patch`, `Download\<code>`), or a file that the launcher builds beside another of
/// `names`. A game code of 0 stands for a folder of no game's, where only the last two kinds are the launcher's.
std::optional<ReservedNameClash> FindReservedName(const FileNameSet& names, uint32_t game_code);

} // namespace qel

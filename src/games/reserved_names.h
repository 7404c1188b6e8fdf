#pragma once

// The launcher's own names in a game's folder. Everything that writes, deletes or keeps one of them takes the name from
// here, and no name of a release, package, manifest or delete list may reach one: a game file of such a name would be
// lost to the launcher's work, or the launcher's to the game's. The table below is the one list of them: the packers
// (`tools/names.py`) read it from this header, and the formats' document lists the same shapes.

#include "foundation/files/untrusted_name.h"
#include "foundation/log/log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

/// How much of a game's folder one of the launcher's names takes.
enum class Claim
{
    File,       ///< A file of the launcher's: taken as a file, and as a folder on the way to one.
    Folder,     ///< A folder that the launcher works in, with all that it holds.
    FileOnly,   ///< Taken as a file only: a folder of the name may hold the game's own files.
    BesideFile, ///< A file that the launcher builds beside `<file>`, another name of the same set, while it writes it.
    Module,     ///< A module of ours, copied in for the game's uninstall: a game may ship a file of its name, but where
                ///< one of ours lies, ours stays.
};

/// Where a name is the launcher's.
enum class Scope
{
    GamesFolder, ///< The folder of a game.
    AnyFolder,   ///< Also the folder of no game's, such as the one of a web-view package.
};

/// Whether the packers, which pack a release for any game, refuse a shape with `<code>` for every code, or only where
/// they are told the game's: a game may well ship a `1.dat`.
enum class Packers
{
    RefuseForAnyCode,
    RefuseForItsCode,
};

/// One of the launcher's names, as a path from the top of the folder. In `shape`, `<code>` stands for the game's code
/// in decimal, `<nn>` for two decimal digits, `<digit>` for one, `<hex>` for one to eight hexadecimal digits, and
/// `<file>` for any other name of the set.
struct LauncherName
{
    std::wstring_view shape;
    Claim claim;
    Scope scope;
    Packers packers = Packers::RefuseForAnyCode;
};

// clang-format off
constexpr LauncherName kLauncherNames[] = {
    // The state files, the record of a manifest's files, and a state file while it is written beside its place.
    {L"<code>_QEL_v2",                 Claim::File,       Scope::GamesFolder},
    {L"<code>_QEL_v1",                 Claim::File,       Scope::GamesFolder},
    {L"<code>_QEL_RESTORE_FLAG",       Claim::File,       Scope::GamesFolder},
    {L"rfm-manifest-<code>",           Claim::File,       Scope::GamesFolder},
    {L"~<hex>-<hex>.tmp",              Claim::File,       Scope::GamesFolder},
    // The game's information, and that of one of its services.
    {L"<code>.dat",                    Claim::File,       Scope::GamesFolder, Packers::RefuseForItsCode},
    {L"<code>_<nn>.dat",               Claim::File,       Scope::GamesFolder, Packers::RefuseForItsCode},
    // The log of a host in the game's folder, and the library that a 64-bit one loads before the one beside it.
    {L"QEL.log",                       Claim::File,       Scope::GamesFolder},
    {L"x64\\QELDll.dll",               Claim::File,       Scope::GamesFolder},
    // A patch's downloads, below their root or, without one, in a folder of their own.
    {L"Download",                      Claim::FileOnly,   Scope::GamesFolder},
    {L"Download\\<code>",              Claim::Folder,     Scope::GamesFolder, Packers::RefuseForItsCode},
    {L"QEL_patch",                     Claim::Folder,     Scope::AnyFolder},
    // A delta's output, an object whole and as a delta, and a file in use moved aside until the next reboot.
    {L"<file>.new",                    Claim::BesideFile, Scope::AnyFolder},
    {L"<file>.zrgz",                   Claim::BesideFile, Scope::AnyFolder},
    {L"<file>.zrdelta",                Claim::BesideFile, Scope::AnyFolder},
    {L"<file>.<digit>.__reboot__.bak", Claim::BesideFile, Scope::AnyFolder},
    // The modules that a game's uninstall runs.
    {L"QEL.exe",                       Claim::Module,     Scope::GamesFolder},
    {L"QEL64.exe",                     Claim::Module,     Scope::GamesFolder},
    {L"QELDll.dll",                    Claim::Module,     Scope::GamesFolder},
    {L"QELResource.dll",               Claim::Module,     Scope::GamesFolder},
};
// clang-format on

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

/// The folder of a game's patch downloads, inside the game's folder, when the run names no other.
constexpr wchar_t kDownloadFolder[] = L"Download";

/// The launcher's modules. They go into the folder of a game that the launcher uninstalls, where a game may keep a file
/// of the same name, such as a launcher of ours that it ships: so a copy replaces only a file that is one of our
/// modules (`IsLauncherProgram`), and no release replaces one of ours.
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
/// as a folder above one, by a shape of `kLauncherNames` other than a module's. A game code of 0 stands for a folder of
/// no game's, where only the names of `Scope::AnyFolder` are the launcher's.
std::optional<ReservedNameClash> FindReservedName(const FileNameSet& names, uint32_t game_code);

/// The module of ours whose name `name` is, when it is one of those that stay ours where they lie in a game's folder.
std::optional<std::wstring_view> FindModuleName(std::wstring_view name);

/// Whether `name` has `shape` (of `kLauncherNames`) for the game `game_code`; `<file>` matches nothing here.
bool HasShape(std::wstring_view name, std::wstring_view shape, uint32_t game_code);

} // namespace qel

#pragma once

#include "foundation/base/win32.h"
#include "games/job_params.h"
#include "games/reserved_names.h"
#include "services/prompt/message_prompt.h"

#include <optional>
#include <string_view>

namespace qel {

constexpr wchar_t kWebViewRenderFileName[] = L"webview-render.exe";

/// The product that the version resource of each of our modules names.
constexpr wchar_t kProductName[] = L"QEL";

/// Whether a program is one of our hosts, by whatever name: judged by what it says it is, not by its file name.
bool IsLauncherProgram(const std::wstring& path);

/// Whether `program` is a launcher host of this very build, and so is the library that it would load: by the build's
/// name in their version resources. Only such a host holds a run to the limits that this library sets; a copy from
/// an earlier build may set none. Never true where this library has no such name.
bool IsHostOfThisBuild(const std::wstring& program);

/// The launcher's data folder, which holds its installed modules. Created when missing; empty when that fails.
std::optional<std::wstring> GetLauncherDataFolder();

/// Where this build's browser runtime lies, if it is installed.
std::optional<std::wstring> GetWebViewFolder();

/// A setup run has no installed launcher yet, and keeps its files beside the library.
enum class FontHome
{
    CommonDataFolder,
    BesideLibrary,
};

/// Where the launcher's own font is kept. Empty when that folder can't be found.
std::wstring GetFontFilePath(FontHome home);

/// What a dated work folder holds the downloads of.
enum class WorkKind
{
    Install,
    Patch,
};

/// What decides where the downloads of a release go. It only views its folders, so the strings must outlive it.
struct WorkFolderPlace
{
    WorkKind kind = WorkKind::Install;
    uint32_t game_code = 0;

    /// Where the downloads of all games are kept. May be empty.
    std::wstring_view download_root;

    /// The game's own folder. May be empty.
    std::wstring_view install_folder;

    /// Where an install without a download root works, such as the temporary folder. May be empty.
    std::wstring_view scratch_folder;
};

struct DatedGamePath
{
    /// Holds the downloads of every release, and is deleted with them. Empty when it is no folder of the game's.
    std::wstring root;

    /// The downloads of this release, named after its time, so that a new release never resumes those of an old one
    /// and a second run of the same one finds them again.
    std::wstring folder;
};

/// Where a release's downloads go, dated by the server's time for it (to the minute):
/// - `<download root>\<game code>\<install or patch>\<YYYYMMDDhhmm>`, all of it below `<download root>\<game code>`;
/// - for a patch without a download root, or of a game inside that folder, which gets deleted:
///   `<install folder>\QEL_patch\<YYYYMMDDhhmm>`;
/// - for an install without a download root: `<scratch folder>\<YYYYMMDDhhmm>`, with no root.
/// Empty when the case's folder is missing.
std::optional<DatedGamePath> BuildDatedGamePath(const WorkFolderPlace& place, const SYSTEMTIME& release_time);

/// The same, for a release that is known by another name than its time, such as a list's checksum.
std::optional<DatedGamePath> BuildWorkFolderPath(const WorkFolderPlace& place, std::wstring_view stamp);

/// The server's time for the file at `url`, by which its work folder is dated, or the time now when it names none.
/// Asks the server, with a few tries that a set `cancel` ends at once: never on the way to a window. Empty, with the
/// reason in `error`, when the server can't be asked.
std::optional<SYSTEMTIME> GetReleaseTime(const std::wstring& url, std::wstring* error = nullptr,
                                         HANDLE cancel = nullptr);

/// Where downloads go when neither the command line nor the registry names a folder.
std::wstring GetDownloadFolderPath();

/// Copies the launcher's modules and the game's information cache from the shared root into the install folder, from
/// where they will uninstall the game. Stops at the first failure, with the last error set and a text in `error`.
/// A job without a shared root has nothing to copy.
bool CopyLauncherModules(const InstallParams& job, std::wstring* error = nullptr);

struct RunSelfOptions
{
    bool elevate = false;
    bool wait = false;

    /// Told why the program didn't start. A silent run has none.
    MessagePromptInterface* prompts = nullptr;
};

/// Starts the host program again with `arguments`, as a link when this is a link's run. Tells the player of a failure,
/// unless they declined to elevate. A run that the new process takes over ends as every run does, through its
/// shutdown: this never ends the process.
bool RunSelf(const std::wstring& arguments, RunSelfOptions options = {});

} // namespace qel

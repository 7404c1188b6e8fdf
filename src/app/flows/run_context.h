#pragma once

#include "app/run/command_line.h"
#include "app/run/single_instance.h"
#include "engine/install/install_prompt_interface.h"
#include "engine/manifest/rfm_manifest.h"
#include "engine/patch/restore_info.h"
#include "games/game.h"
#include "games/job_params.h"
#include "login/services/login_prompt.h"
#include "windows/frames/run_frames.h"
#include "windows/frames/run_prompts.h"

#include <algorithm>
#include <functional>

namespace qel {

/// Whom a run's flows ask. All may be one object, as the launcher's skinned prompts are.
struct RunPrompts
{
    MessagePromptInterface& messages;
    InstallPromptInterface& install;
    SpecWarningPromptInterface& spec_warnings;
    LoginPromptInterface& login;
    RecoverPromptInterface& recover;
};

/// How a flow starts a new run of the launcher, which then takes this one over. Each answers whether it has.
struct RunRestarts
{
    /// The same command line, elevated if the run needs it.
    std::function<bool()> self;

    /// Elevated, in `mode`.
    std::function<bool(LaunchMode mode)> elevated;
};

/// What the run settles as it goes, beside what it was asked: the mode that is due, where a patch comes from and goes,
/// the session, where downloads go, and the launch token in the form that the game takes. Each starts as asked.
struct RunSettled
{
    explicit RunSettled(const RunOptions& asked)
        : mode(asked.mode), patch_url(asked.patch_url), patch_folder(asked.patch_folder), sid(asked.sid),
          download_folder(asked.download_folder), token(asked.token)
    {
    }

    LaunchMode mode;
    std::wstring patch_url;
    std::wstring patch_folder; ///< Once patched, the folder that was.
    std::wstring sid;
    std::wstring download_folder;
    LaunchToken token;
};

/// What every flow of one run reads and writes: what the run was asked, which stays as asked, what it has settled, the
/// game that it serves, and whom it asks and shows. One thread, which also owns the windows, uses it.
struct RunContext
{
    RunContext(RunOptions run_options, RunPrompts run_prompts, RunFramesInterface& run_frames,
               SingleInstance& run_instance, RunRestarts run_restarts)
        : options(std::move(run_options)), settled(options), prompts(run_prompts), frames(run_frames),
          instance(run_instance), restarts(std::move(run_restarts))
    {
    }

    bool IsMode(std::initializer_list<LaunchMode> modes) const { return std::ranges::count(modes, settled.mode) != 0; }
    bool UsesManifests() const { return !manifests.current.header.name.empty(); }

    /// Both set `handed_over` when the new run has taken over.
    bool RestartSelf();
    bool RestartElevated(LaunchMode mode);

    RunOptions options; ///< As the command line asked.
    RunSettled settled;
    RunPrompts prompts;
    RunFramesInterface& frames;
    SingleInstance& instance; ///< Given up before anything that may start a launcher for the game.
    const RunRestarts restarts;

    CGame game;
    RFMManifestPair manifests;
    CRestoreInfo restore;
    DownloadType download_type = DownloadType::Server;

    /// The restore was asked for by the flag that a failed start left, not by the caller.
    bool flagged_restore = false;

    /// Another run of the launcher has taken this one over, which then reports nothing more and only ends. Also set
    /// from inside a prompt, as when the folder pane's recover button restarts the launcher.
    bool handed_over = false;

    /// A failure of this run has been told: shown in a window or a box, or recorded in a run that shows none. The run's
    /// end tells a failed outcome that nobody has.
    bool failure_told = false;
};

/// Loads the game that `run.options` names, and makes its records the registry's root. False when its information
/// couldn't be had.
bool LoadGame(RunContext& run);

bool IsKorea();

} // namespace qel

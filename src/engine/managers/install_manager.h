#pragma once

#include "engine/install/install_progress.h"
#include "engine/install/setup_manager.h"
#include "engine/install/third_party_installer.h"
#include "engine/job/job_error.h"
#include "foundation/base/event.h"
#include "foundation/base/lock.h"
#include "foundation/registry/registry_journal.h"

#include <atomic>
#include <memory>

namespace qel {

enum class InstallPhase : uint32_t
{
    NotStarted = 0,

    /// Also where a cancelled install stays.
    Installing = 100,

    Completed = 200,
    Prerequisites = 300,
    CompanionApp = 400,

    /// Before the job began, the player was told that there is no room, or didn't let the folder be emptied.
    GaveUp = 500,

    Failed = 1000,
};

enum class LaunchOffer
{
    Always,

    /// Only after a local install of a game that asks for it.
    IfGameAsks,
};

/// Runs one game's install, on a worker thread while a window shows its progress.
/// A flow calls `Init`, then `Prepare` unless the job has its folders already, then `RunInstall`. Meanwhile the window
/// may call `Cancel`, `GetProgress`, the accessors, and asks the player what the worker waits to know
/// (`TakeQuestion`).
class InstallManager
{
public:
    /// The manager for the job's install type, with its own copies of `game` and `params`; null for an unknown type.
    /// Without `prompts` the install is silent: nothing is asked or shown, and it runs on the caller's thread.
    static std::shared_ptr<InstallManager> Create(const CGame& game, const InstallParams& params,
                                                  InstallPromptInterface* prompts);

    InstallManager(const CGame& game, const InstallParams& params, InstallPromptInterface* prompts);
    virtual ~InstallManager() = default;

    /// False when it failed; `GetOutcome` says why.
    virtual bool Init();

    /// Settles the terms of use and the folders. False when it can't go ahead: failed, or the player gave up.
    virtual bool Prepare() = 0;

    /// Returns when the window has closed and the worker has ended. True when the game is installed.
    bool RunInstall(const std::wstring& panel_address, InstallFrameMode mode, LaunchOffer offer);

    /// Asks the install to stop, also one that hasn't started yet. True when that interrupted a running job.
    virtual bool Cancel() = 0;

    virtual InstallProgress GetProgress() const = 0;

    /// For the window: a yes-or-no question that the worker waits on the player for, given out once. The window asks
    /// it and hands the answer to `AnswerQuestion`. Empty while there is none.
    std::optional<std::wstring> TakeQuestion();
    void AnswerQuestion(bool yes);

    /// For the window: runs, on its own thread, what the worker waits to show the player there, if anything.
    void ShowWhatWaits();

    const CGame& Game() const { return game_; }
    const InstallParams& Params() const { return params_; }

    /// False for the install types whose content comes from a web location.
    bool IsLocalInstall() const;

    /// Once it is `Completed` or `Failed`, everything below is final.
    InstallPhase Phase() const { return phase_; }

    bool Succeeded() const { return phase_ == InstallPhase::Completed; }
    bool CompanionInstalled() const { return companion_installed_; }

    /// Done once the game is installed; failed with what the player is told, once the install or a step before it
    /// failed; else ended, as a cancelled install or one that hasn't ended yet.
    Outcome GetOutcome() const;

    /// What the window told the player of the failure, which `GetOutcome` gives from then on: a failing disk may have
    /// been told in its place.
    void RecordTold(Failure told);

    /// The last error of a step, as it came, before it is told to the player.
    Failure LastError() const;

    /// The window may offer to start the game, and records the player's yes for the flow.
    bool LaunchOffered() const { return launch_offered_; }
    bool LaunchAccepted() const { return launch_accepted_; }
    void AcceptLaunch() { launch_accepted_ = true; }

protected:
    /// The whole install, on a thread that has COM. It ends in `Complete` or `Fail` unless it was cancelled.
    virtual void Install() = 0;

    // Steps of `Prepare`

    /// All that a silent install prepares: the job gets the game's own folder.
    bool UseDefaultFolder();

    SetupRequest MakeSetupRequest(SizesToCome sizes) const;

    // Steps of `Install`

    /// The desktop shortcut, the prerequisites and the launcher's own files. False when the install ends with them:
    /// failed, cancelled, or complete because the launcher was all there was to install.
    bool InstallPreliminaries();

    /// Writes the game's records and shortcuts. A failure sets the last error and takes the records back.
    bool RegisterGame();

    /// Installs the companion app if the job says so, records the game's versions and ends the install as a success.
    void Complete();

    /// Ends the install as a failure: its last error, as the player is told of it, becomes the install's outcome.
    void Fail();
    void Fail(Failure error);

    /// For the steps of `Init` and `Prepare`: true when `outcome` is done, and a failure becomes the install's.
    bool Settle(const Outcome& outcome);

    void SetLastInstallError(Failure error);
    void SetPhase(InstallPhase phase) { phase_ = phase; }

    /// Where the bar stops: short of full when the companion app is still to come.
    uint32_t ProgressCap() const;

    /// For `Cancel`: stops the steps that come before the job.
    void MarkCancelled();
    bool IsCancelled() const { return third_party_installer_.IsCancelled(); }

    /// Set once the install is cancelled: a wait of the worker's before the job wakes on it.
    HANDLE CancelEvent() const { return cancelled_.Handle(); }

    /// On the worker: asks the player through the install window, and waits for their answer. Empty when the install
    /// is cancelled meanwhile, or has no window to ask through.
    std::optional<bool> AskThroughWindow(const std::wstring& question);

    /// On the worker: runs `show` on the window's thread, where the prompts may be used, and waits for its end. False
    /// when the install is cancelled before the window took it, or has no window.
    bool ShowThroughWindow(std::function<void()> show);

    const CGame game_;
    InstallParams params_;

    /// Null for a silent install.
    InstallPromptInterface* const prompts_;

private:
    bool InstallsLauncher() const;
    void RunWithCom();
    void RunBesideWindow(const InstallFrame& frame);
    bool InstallPrerequisites(const std::wstring& list);
    bool InstallLauncher();
    std::optional<Failure> WriteGameRecords(RegistryJournal& journal) const;
    void InstallCompanionApp() const;

    qellib::ThirdPartyInstaller third_party_installer_;
    std::atomic<InstallPhase> phase_ = InstallPhase::NotStarted;
    std::atomic<bool> companion_installed_ = false;
    bool launch_offered_ = false;
    bool launch_accepted_ = false;

    mutable Mutex error_lock_;
    Failure last_error_;
    std::optional<Failure> failure_; ///< As the player is told of it.

    const Event cancelled_;

    Mutex question_lock_;
    std::optional<std::wstring> question_;
    std::optional<bool> answer_;
    const Event answered_;
    std::function<void()> to_show_;
    const Event shown_;
};

} // namespace qel

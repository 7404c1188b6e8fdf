#include "engine/managers/phased_install_manager.h"

#include "engine/facade/job_facades.h"
#include "engine/facade/job_objects.h"
#include "engine/install/install_size.h"
#include "engine/install/web_installer.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/log/log.h"
#include "foundation/registry/registry.h"
#include "services/companion/companion.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"

namespace qel {

bool PhasedInstallManager::Prepare()
{
    if (!prompts_)
        return UseDefaultFolder();

    // The server's sizes come beside the windows, which take them when they come.
    const SetupValues& values = params_.setup_values;
    SizesToCome sizes = IsLocalInstall()
                            ? SizesToCome(InstallSizeInfo::LoadFromFile(params_.game_code, params_.setup_package_path,
                                                                        values.list_offset, values.list_length))
                            : SizesToCome::FetchFromUrl(params_.game_code, game_.Info().setup_file_url);

    SetupManager setup(MakeSetupRequest(std::move(sizes)), game_, *prompts_);
    if (!Settle(setup.ConfirmTerms()))
        return false;
    settles_resume_ = !IsLocalInstall();
    return ChooseFolders(setup);
}

bool PhasedInstallManager::ChooseFolders(SetupManager& setup)
{
    if (!Settle(setup.ChooseFolders()))
        return false;
    if (!setup.AwaitsSizes())
        return TakeFolders(setup);
    setup_.emplace(std::move(setup));
    return true;
}

bool PhasedInstallManager::TakeFolders(const SetupManager& setup)
{
    params_.install_folder = setup.State().install_path;
    params_.install_companion = setup.State().companion_option;
    if (!setup.ChosenDownloadPath().empty())
    {
        params_.download_folder = setup.ChosenDownloadPath();
        RegSetValueByFullPath(MakeDownloadLibraryValuePath(LoadString(Text::CompanyName)), params_.download_folder);
    }
    return true;
}

/// Once the sizes have come, or the server has been silent too long, the folders are settled on the window's thread,
/// where the player is asked and told as before the window. False when the install doesn't go on.
bool PhasedInstallManager::ChooseFoldersBesideWindow()
{
    const std::optional<InstallSizeInfo> sizes = setup_->State().sizes_to_come.WaitSettled(CancelEvent());
    std::optional<Outcome> chosen;
    if (!sizes || !ShowThroughWindow([&] { chosen = setup_->ChooseFoldersWith(*sizes); }))
        return false; // cancelled

    const SetupManager setup = std::move(*setup_);
    setup_.reset();
    if (chosen->IsDone() && TakeFolders(setup))
        return true;

    // The player has been told why, or chose so; the window closes without more.
    SetPhase(InstallPhase::GaveUp);
    return false;
}

bool PhasedInstallManager::Cancel()
{
    // In this order, a job that begins just now is either reached here or sees the mark. Another's job is left alone.
    MarkCancelled();
    return owns_job_ && CancelJob();
}

InstallProgress PhasedInstallManager::GetProgress() const
{
    // Another job's counters are not this install's progress.
    const JobProgress job = owns_job_ ? GetJobProgress() : JobProgress{.stage = Stage::Starting};
    const InstallScale scale = IsLocalInstall() ? InstallScale::WholeRange : InstallScale::ByStage;
    const uint32_t permille = GetInstallProgressPermille(job, scale, ProgressCap());
    return {job.total_bytes, job.done_bytes, permille / kPermillePerPercent, permille, job.stage};
}

void PhasedInstallManager::Install()
{
    if (setup_ && !ChooseFoldersBesideWindow())
        return;
    if (settles_resume_)
        SettleResume();
    if (!InstallPreliminaries())
        return;

    const JobLease job = TakeJob(JobKind::Install);
    if (!job)
    {
        // The job state's statistics are the other job's, so none are reported.
        Log(L"Cannot initialize the QEL Library");
        return Fail({.result = ErrorResult::JobNotStarted, .stage = Stage::Starting});
    }

    owns_job_ = true;
    const ScopeExit end_job([this] { owns_job_ = false; });
    if (IsCancelled())
        CancelJob();
    RunJob();
}

/// Whether an earlier download of this release is taken up, as the player says, or the companion app in their place.
/// One that they turn down is deleted. Only the server knows which release is current, so this runs on the worker,
/// beside the window, and a cancel ends its waits.
void PhasedInstallManager::SettleResume()
{
    const std::wstring folder = FindInstallWorkFolder(game_, params_.download_folder, CancelEvent());
    if (folder.empty() || !IsFolder(folder))
        return CQELLogReporter::GetInstance().SetResumeDownMode(0);

    const std::optional<bool> resumes =
        IsCompanionConnected() ? true : AskThroughWindow(LoadString(Text::ResumeDownloadQuestion));
    if (!resumes)
        return; // cancelled: the download stays for the next install to ask about
    if (!*resumes)
        DeleteFolderTree(folder);
    CQELLogReporter::GetInstance().SetResumeDownMode(*resumes);
}

void PhasedInstallManager::RunJob()
{
    SetJobLogSink(&CQELLog::GetInstance());
    SetPhase(InstallPhase::Installing);
    const bool unpacked = CQELInstallObject::GetInstance().StartInstall(params_);

    // Before the phase changes: the window then sends the report that is to carry them.
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetDownloadStatistics(GetJobProgressInfo().MakeReport());

    Failure failure = GetJobLastError();
    failure.what = GetJobStatusLine();
    if (GetJobProgress().stage == Stage::Cancelled)
        reporter.RefreshElapsedSeconds();
    else if (!unpacked)
        Fail(std::move(failure));
    else if (params_.install_type == InstallType::ManualPatch || RegisterGame())
        Complete();
    else
        Fail();
}

} // namespace qel

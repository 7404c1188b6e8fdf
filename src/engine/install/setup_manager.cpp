#include "engine/install/setup_manager.h"

#include "engine/install/disk_plan.h"
#include "engine/job/job_error.h"
#include "foundation/files/file_system.h"
#include "foundation/log/log.h"
#include "foundation/process/find_process.h"
#include "foundation/process/process.h"
#include "foundation/text/display.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "services/companion/companion.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"

#include <algorithm>

namespace qel {
namespace {

/// The drive on which the default folders stand.
constexpr std::wstring_view kDefaultDrive = L"C:";

constexpr size_t kShownFolderLength = 47;

std::vector<CFindProcess::ProcessEntry> FindOtherProcessesIn(const std::wstring& folder)
{
    // The backslash keeps "Game2" out of "Game".
    auto processes = CFindProcess::GetInstance().FindProcessesInFolder(WithTrailingBackslash(NormalizePath(folder)));
    std::erase_if(processes, [](const auto& process) { return process.id == GetCurrentProcessId(); });
    return processes;
}

} // namespace

SetupManager::SetupManager(const SetupRequest& request, const CGame& game, InstallPromptInterface& prompts)
    : game_(game), prompts_(prompts), delete_allowed_(request.delete_allowed)
{
    const CQELGameInfo& info = game.Info();
    state_.is_local = request.is_local;
    state_.install_type = request.install_type;
    state_.sizes_to_come = request.sizes;
    state_.sizes_settled = state_.TakeSizes();
    state_.download_path = request.download_folder;
    state_.install_path = game.GetInstallPath().value_or(std::wstring());
    state_.install_folder_name = game.InstallFolderName().value_or(std::wstring());

    // Without a folder name of its own, the game would go into the very folder that is picked, and empty it.
    state_.user_folder = info.Has(GameFlag::GetUserInstallPath) && !state_.install_folder_name.empty();
    state_.sizes_optional =
        info.Has(GameFlag::InstallLauncherOnly) || info.setup_file_url.find(L".vlm") != std::wstring::npos;
    state_.companion_option = !request.is_local && request.install_type != InstallType::WebVariant &&
                              info.Has(GameFlag::InstallZorunVint) && !IsVintInstalled();
}

Outcome SetupManager::ConfirmTerms()
{
    const bool game_has_terms =
        game_.Info().Has(GameFlag::UseStipulation) && state_.install_type != InstallType::ManualPatch;
    if (game_.GameCode() != 0 && !game_has_terms)
        return Outcome::Done();

    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetProgress(Stage::ShowingTerms);

    // Outside Japan, a player who came from the game's web site has agreed there.
    const bool came_from_site = !state_.is_local && state_.install_type != InstallType::WebVariant;
    if (came_from_site && CLocaleManager::GetInstance().GetRegion() != Region::Japan)
        return Outcome::Done();

    const TermsAnswer answer = prompts_.ShowStipulation(LoadString(Text::TermsUrl));
    if (answer == TermsAnswer::Unavailable)
    {
        reporter.RefreshElapsedSeconds();
        return Failure{.stage = Stage::ShowingTerms, .code = ErrorCode::TermsUnavailable};
    }
    return answer == TermsAnswer::Accepted ? Outcome::Done() : Outcome::Ended();
}

Outcome SetupManager::ChooseFolders()
{
    if (state_.install_path.empty() && game_.GameCode() != 0)
        return CQELLogReporter::GetInstance().InCurrentStage(
            {.result = ErrorResult::BadParameter, .code = ErrorCode::Install});

    awaits_sizes_ = !state_.sizes_settled && !ShowsFolders();
    return awaits_sizes_ ? Outcome::Done() : SettleFolders();
}

Outcome SetupManager::ChooseFoldersWith(const InstallSizeInfo& sizes)
{
    awaits_sizes_ = false;
    state_.TakeSizes(sizes);
    return SettleFolders();
}

/// A connected companion app answers for the player.
bool SetupManager::CompanionChooses() const
{
    return IsCompanionConnected() && !state_.install_folder_name.empty();
}

bool SetupManager::ShowsFolders() const
{
    return state_.user_folder && !CompanionChooses();
}

Outcome SetupManager::SettleFolders()
{
    const bool chosen = CompanionChooses()   ? ChooseForCompanion()
                        : state_.user_folder ? LetPlayerChoose()
                                             : AcceptDefaultFolders();
    if (!chosen)
        return Outcome::Ended();

    LogDiskPlan();
    if (state_.download_changed)
        chosen_download_path_ = state_.download_path;
    return Outcome::Done();
}

bool SetupManager::ChooseForCompanion()
{
    const std::wstring root = Companion().ReadReply();
    if (root.empty() ? ChooseDrivesAutomatically() : ApplyCompanionRoot(root))
        return MayEmpty(state_.install_path);

    prompts_.ShowHddLack(state_);
    return false;
}

bool SetupManager::LetPlayerChoose()
{
    CQELLogReporter::GetInstance().SetProgress(Stage::ChoosingFolder);
    PlanDiskSpace(state_);
    while (prompts_.ShowSetupPath(state_))
    {
        if (!delete_allowed_ || !IsFolder(state_.install_path) || CloseProcessesInFolder(state_.install_path))
            return true;
    }
    return false;
}

bool SetupManager::AcceptDefaultFolders()
{
    PlanDiskSpace(state_);
    if (state_.kind == SetupKind::Fits)
        return MayEmpty(state_.install_path);

    prompts_.ShowHddLack(state_);
    return false;
}

/// A folder that the player didn't pick may still hold their own files: they are asked all the same.
bool SetupManager::MayEmpty(const std::wstring& folder)
{
    return !delete_allowed_ || ListFolder(folder).empty() || CloseProcessesInFolder(folder);
}

/// Asks whether the folder may be emptied, and on a yes ends the programs that run from it.
bool SetupManager::CloseProcessesInFolder(const std::wstring& folder)
{
    CQELLogReporter::GetInstance().SetProgress(Stage::ConfirmingFolder);

    const std::wstring in_use_question = LoadString(Text::InstallFolderInUse);
    std::vector<CFindProcess::ProcessEntry> processes;
    if (!in_use_question.empty())
        processes = FindOtherProcessesIn(folder);

    std::wstring names;
    for (const CFindProcess::ProcessEntry& process : processes)
        names += Format(L"%s ", GetFileName(process.path));

    const std::wstring question = Format(processes.empty() ? LoadString(Text::InstallFolderExists) : in_use_question,
                                         CompactPath(folder, kShownFolderLength), names);
    if (!question.empty() && !prompts_.Confirm(question))
        return false;

    // The question may have been up for long: a number that has since gone to another program must not be ended.
    for (const CFindProcess::ProcessEntry& process : FindOtherProcessesIn(folder))
    {
        if (std::ranges::count(processes, process.id, &CFindProcess::ProcessEntry::id) != 0)
            TerminateProcessById(process.id);
    }
    return true;
}

bool SetupManager::ApplyCompanionRoot(const std::wstring& root)
{
    const std::optional<std::wstring> download_drive =
        ChooseDownloadDrive(GetDriveOf(root), state_.required_size, state_.download_size);
    if (!download_drive)
        return false;

    state_.install_path = JoinPath(root, state_.install_folder_name);
    SetDownloadDrive(*download_drive);
    return true;
}

bool SetupManager::ChooseDrivesAutomatically()
{
    const std::optional<DriveChoice> choice = ChooseDrives(state_.required_size, state_.download_size);
    if (!choice)
        return false;

    if (choice->install_drive != kDefaultDrive)
        state_.install_path =
            JoinPath(choice->install_drive, LoadString(Text::CompanyName), state_.install_folder_name);
    SetDownloadDrive(choice->download_drive);
    return true;
}

void SetupManager::SetDownloadDrive(const std::wstring& drive)
{
    state_.download_path =
        drive == kDefaultDrive ? GetDownloadFolderPath() : JoinPath(drive, LoadString(Text::CompanyName), L"Download");
    state_.download_changed = false;
    chosen_download_path_ = state_.download_path;
}

bool SetupManager::OfferEngineResume(const std::wstring& resume_path, uint64_t remaining_size)
{
    const std::optional<uint64_t> free = FreeSpaceIfFits(GetDriveOf(resume_path), remaining_size);
    if (!free || !AgreesToResume())
        return false;

    state_.install_drive_free = *free;
    Log(L"Vesk Resume Activated.");
    Log(L"Install Remain Size : %s // Free Space : %s // Target : %s", FormatByteSize(remaining_size),
        FormatByteSize(*free), state_.install_path);
    return true;
}

bool SetupManager::AgreesToResume()
{
    return IsCompanionConnected() || prompts_.Confirm(LoadString(Text::ResumeDownloadQuestion));
}

void SetupManager::LogDiskPlan() const
{
    if (state_.install_type == InstallType::GridDownload)
        return;

    const std::wstring required = FormatByteSize(state_.required_size);
    const std::wstring install_free = FormatByteSize(state_.install_drive_free);
    if (state_.download_size == 0)
    {
        Log(L"Download size is zero. Maybe VESK or LocalInstaller");
        Log(L"Install Required Size : %s // Drive Free Space : %s // TargetPath : %s", required, install_free,
            state_.install_path);
    }
    else if (state_.install_drive_free == state_.download_drive_free)
    {
        Log(L"The Download drive is the same as the Installation drive");
        Log(L"Install Required Size : %s // Free Space : %s // Target : %s",
            FormatByteSize(state_.required_size + state_.download_size), install_free, state_.install_path);
    }
    else
    {
        Log(L"Install Required Size : %s // Free Space : %s // Install Target : %s", required, install_free,
            state_.install_path);
        Log(L"Download Required Size : %s // Free Space : %s // Download Target : %s",
            FormatByteSize(state_.download_size), FormatByteSize(state_.download_drive_free), state_.download_path);
    }
}

} // namespace qel

#include "app/flows/uninstall_flow.h"

#include "app/tasks/launcher_uninstaller.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/log/log.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/process/link_mark.h"
#include "foundation/process/process.h"
#include "foundation/registry/registry.h"
#include "foundation/text/format.h"
#include "foundation/text/html.h"
#include "foundation/text/path.h"
#include "games/custom_scheme.h"
#include "games/game_uninstaller.h"
#include "games/launcher_environment.h"
#include "games/uninstall_dialog.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "ui/html/browser_emulation.h"

namespace qel {
namespace {

constexpr wchar_t kCaption[] = L"Uninstall";

/// What resists stays, silently.
void RemoveLauncher(MessagePromptInterface& prompts)
{
    const std::wstring company = LoadString(Text::CompanyName);
    for (const auto& folder : {GetCommonDataFolder(company), GetQELDataFolder(company, IfMissing::Leave)})
    {
        if (folder)
            DeleteFolderTree(*folder);
    }

    RegDeleteKeyByPath(MakeSharedKeyPath(company));
    RegDeleteTreeByPath(Format(L"%s\\%s", GetUninstallKeyPath(), CLocaleManager::GetInstance().GetUninstallKey()));
    CCustomScheme().Unregister();
    RemoveBrowserEmulation(kHostFileName);
    RemoveBrowserEmulation(kHost64FileName);
    prompts.ShowSystemBox(LoadString(Text::UninstallDone), kCaption, SystemBox::Notice);
}

/// With the last error set on failure. Without its cache, the copy asks the publisher about the game.
bool CopyLauncherTo(const std::wstring& folder, const CQELGameInfo& info)
{
    const std::wstring cache = GameInfoFileName(info.game_code, info.channel);
    static_cast<void>(CopyFileOverwrite(JoinPath(GetParentFolder(GetProgramPath()), cache), JoinPath(folder, cache)));

    return CopyFileOverwrite(GetThisModulePath(), JoinPath(folder, kLibraryFileName)) &&
           CopyFileOverwrite(CLocaleManager::GetInstance().GetResourcePath(), JoinPath(folder, kResourceFileName)) &&
           CopyFileOverwrite(GetProgramPath(), JoinPath(folder, kHostFileName));
}

} // namespace

bool CLauncherUninstaller::Uninstall(MessagePromptInterface& prompts) const
{
    const std::vector<RunningLauncherProgram> running = FindRunningPrograms();
    if (running.empty())
    {
        RemoveLauncher(prompts);
        return true;
    }

    for (const RunningLauncherProgram& program : running)
        Log(L"Launcher still running (%u) : %s", program.process.id, program.file);
    prompts.ShowMessageBox(EscapeHtml(DescribeRunningPrograms(running)), Buttons::Ok, Look::Notice);
    return false;
}

UninstallFlow::UninstallFlow(const RunOptions& options, const CGame& game, SingleInstance& instance,
                             MessagePromptInterface& prompts)
    : options_(options), game_(game), instance_(instance), prompts_(prompts)
{
}

/// In the dialog that shows its progress, and why it failed. A dialog that couldn't even be shown has removed nothing.
WorkEnd UninstallFlow::RemoveGame() const
{
    CGameUninstaller uninstaller(game_, prompts_);
    CQELUninstallDlg dialog(game_.GetDisplayName(), uninstaller);
    Result<> removed = dialog.DoModal(GetActiveWindow());
    if (removed)
        return {Outcome::Done()};

    Failure failure = removed.Why();
    failure.code = ErrorCode::Uninstall;
    return {CQELLogReporter::GetInstance().InCurrentStage(std::move(failure)),
            dialog.HasShownResult() ? Shown::Already : Shown::NotYet};
}

WorkEnd UninstallFlow::UninstallGame()
{
    if (RunsInsideTarget())
        return {HandOverToTemporaryCopy() ? Outcome::HandedOver() : Outcome::Ended()};

    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    reporter.SetStep(Step::UninstallBegun, Stage::Starting);
    const bool is_game = options_.game_code != 0;
    const std::wstring question = is_game ? Format(LoadString(Text::UninstallGameQuestion), game_.GetDisplayName())
                                          : LoadString(Text::UninstallLauncherQuestion);
    if (!prompts_.ShowSystemBox(question, kCaption, SystemBox::UrgentQuestion))
    {
        reporter.SetStep(Step::UninstallEnded);
        return {Outcome::Ended()};
    }

    if (is_game)
    {
        WorkEnd removed = RemoveGame();
        if (removed.outcome.IsFailed())
            reporter.SetStep(Step::UninstallFailed, removed.outcome.Why());
        else
            reporter.SetStep(Step::UninstallDone);
        return removed;
    }

    // A launcher that still runs stops the removal, without an error.
    const bool removed = CLauncherUninstaller(CLauncherUninstaller::InstalledPrograms()).Uninstall(prompts_);
    reporter.SetStep(removed ? Step::UninstallDone : Step::UninstallEnded);
    return {removed ? Outcome::Done() : Outcome::Ended()};
}

WorkEnd UninstallFlow::ConfirmUninstall()
{
    if (options_.explicit_install &&
        prompts_.ShowText(Text::ReplaceInstallQuestion, Buttons::OkCancel) != Answer::Confirm)
        return {Outcome::Ended()};
    return UninstallGame();
}

/// A running program can't be deleted. The copy in the temporary folder never counts, wherever that lies, nor does a
/// setup run, whose program is its package.
bool UninstallFlow::RunsInsideTarget() const
{
    const std::wstring own_folder = GetParentFolder(GetProgramPath());
    const std::optional<std::wstring> target = options_.game_code == 0 ? GetLauncherDataFolder() : game_.GetRootPath();
    return !options_.setup && target && IsSameOrInsideFolder(own_folder, *target) &&
           !IsSamePath(own_folder, GetTempFolder().value_or(std::wstring()));
}

bool UninstallFlow::HandOverToTemporaryCopy()
{
    const std::optional<std::wstring> folder = GetTempFolder();
    if (!folder)
    {
        prompts_.ShowSystemBox(L"Cannot find Temp Directory!", L"Error", SystemBox::Error);
        return false;
    }

    instance_.Release();
    // An older copy that an earlier run left there must not be started in place of ours.
    const std::wstring program = JoinPath(*folder, kHostFileName);
    if (CopyLauncherTo(*folder, game_.Info()) &&
        StartProcess(program, Format(L"\"%s\" %s", program, KeepLinkMark(GetLaunchArguments())), *folder))
        return true;

    prompts_.ShowSystemBox(Format(L"Uninstall Failed! (error code=%d)\r\n", GetLastError()), L"ERROR!",
                           SystemBox::Error);
    return false;
}

} // namespace qel

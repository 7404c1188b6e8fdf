#include "app/flows/flow_report.h"

#include "app/flows/uninstall_flow.h"
#include "foundation/log/log.h"
#include "foundation/machine/disk_health.h"
#include "foundation/process/process.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "services/companion/companion.h"
#include "services/report/error_info.h"
#include "services/report/log_reporter.h"
#include "windows/webview/launcher_links.h"

namespace qel {
namespace {

/// The failure goes into the report of `step`, once.
void Record(std::optional<Step> step, const Failure& failure)
{
    CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    if (step)
        reporter.SetStep(*step, failure);
    else
        reporter.NoteFailure(failure);
}

void Tell(RunContext& run, std::optional<Step> step, Failure failure, Shown shown)
{
    // The code that the player reads joins the stage to the result: a failure of the run's own struck where it is now.
    if (failure.stage == Stage::None)
        failure.stage = CQELLogReporter::GetInstance().GetStage();
    run.failure_told = true;
    const bool shows = shown == Shown::NotYet && !run.options.stealth;
    if (!shows)
        return Record(step, failure);

    const ToldFailure told = ChooseWhatIsTold(failure);
    Record(step, told.reported);
    run.frames.ShowErrorSummary(told.shown);
}

} // namespace

Failure RunFailure(ErrorCode code, ErrorResult result, uint64_t detail, std::wstring what)
{
    if (!what.empty())
        Log(L"%s", what);
    return {.what = std::move(what), .detail = detail, .result = result, .code = code};
}

void ReportFailure(RunContext& run, Step step, Failure failure, Shown shown)
{
    Tell(run, std::optional(step), std::move(failure), shown);
}

void TellFailure(RunContext& run, Failure failure)
{
    Tell(run, std::nullopt, std::move(failure), Shown::NotYet);
}

Outcome ReportStopped(RunContext& run, const FlowSteps& steps, WorkEnd end)
{
    Outcome& outcome = end.outcome;
    if (run.handed_over)
        return Outcome::HandedOver();
    switch (outcome.GetKind())
    {
    case Outcome::Kind::Ended:
        CQELLogReporter::GetInstance().SetStep(steps.ended);
        break;
    case Outcome::Kind::Failed:
        ReportFailure(run, steps.failed, outcome.Why(), end.shown);
        break;
    case Outcome::Kind::Done:
    case Outcome::Kind::HandedOver:
        break;
    }
    return outcome;
}

Outcome PassOn(RunContext& run, WorkEnd end)
{
    if (end.outcome.IsFailed() && end.shown == Shown::Already)
        run.failure_told = true;
    return std::move(end.outcome);
}

bool CheckGameMaintenance(RunContext& run)
{
    if (run.game.Maintenance().IsAvailable(run.options.game_code))
        return true;

    if (const GameMaintenanceInfo& maintenance = run.game.GetMaintenanceInfo();
        !Companion().ReportMaintenance(maintenance))
        run.frames.ShowGameMaintenance(maintenance);
    return false;
}

bool PassesMaintenanceGate(RunContext& run, const FlowSteps& steps)
{
    const bool open = CheckGameMaintenance(run);
    if (!open)
        CQELLogReporter::GetInstance().SetStep(steps.stopped_by_maintenance);
    return open;
}

void ReportStart(RunContext& run, const FlowSteps& steps, const Outcome& started)
{
    if (started.IsFailed())
        return ReportFailure(run, steps.start_failed, started.Why());
    CQELLogReporter::GetInstance().SetStep(started.IsDone() ? steps.game_started : steps.not_started);
}

PanelPage ResolvePanelLink(const RunContext& run, PanelKind kind)
{
    const CQELGameInfo& info = run.game.Info();
    const std::wstring& serial = run.options.serial_text;
    const bool is_install = kind == PanelKind::Install;
    const std::wstring link = run.game.GetPanelImageUrl(serial, run.settled.sid, kind);
    const Size size = is_install ? Size{info.install_panel_image_width, info.install_panel_image_height}
                                 : Size{info.patch_panel_image_width, info.patch_panel_image_height};

    if (IsQorLink(link))
    {
        // The placement service answers beside the window; without its answer, the page is the alternative.
        const Placement placement = is_install ? Placement::InstallPanel : Placement::PatchPanel;
        PanelPage alternative{GetQorAlternativeUrl(link), size};
        alternative.settle = [link, serial, placement, alternative]() -> PanelPage {
            if (const auto placed = GetQorPopupInfo(link, serial, placement))
                return {placed->popup_url, {placed->width, placed->height}};
            return alternative;
        };
        return alternative;
    }

    const std::optional<std::wstring> whole_window = IsWebViewLink(link) ? GetWebViewLinkUrl(link) : std::nullopt;
    return {whole_window.value_or(link), size, whole_window.has_value()};
}

void EndCallerProcess(uint32_t process_id)
{
    constexpr Milliseconds kGrace = 5s;
    if (process_id == 0)
        return;

    EnableDebugPrivilege();
    const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, process_id));
    if (process && !WaitForAny({process.Get()}, kGrace))
        TerminateProcessById(process_id);
}

Failure LinkRefusal(const RunContext& run, ErrorCode code, PatchVerdict verdict)
{
    return RunFailure(code, ErrorResult::RefusedLink, 0,
                      Format(L"%s (patchurl: %s, patchdir: %s, patchcmd: %s)", DescribeRefusal(verdict),
                             run.settled.patch_url, run.settled.patch_folder, run.options.patch_command));
}

namespace {

Outcome NoteHandOver(RunContext& run, WorkEnd end)
{
    if (end.outcome.GetKind() == Outcome::Kind::HandedOver)
        run.handed_over = true;
    return PassOn(run, std::move(end));
}

} // namespace

Outcome ConfirmUninstall(RunContext& run)
{
    return NoteHandOver(run,
                        UninstallFlow(run.options, run.game, run.instance, run.prompts.messages).ConfirmUninstall());
}

Outcome UninstallGame(RunContext& run)
{
    return NoteHandOver(run, UninstallFlow(run.options, run.game, run.instance, run.prompts.messages).UninstallGame());
}

} // namespace qel

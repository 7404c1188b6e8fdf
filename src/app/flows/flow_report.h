#pragma once

#include "app/flows/flow_steps.h"
#include "app/flows/run_context.h"
#include "app/flows/work_end.h"
#include "app/run/mode_rules.h"
#include "foundation/base/failure.h"

namespace qel {

/// A failure of the run's own steps, told to the player as `code`. Its text goes to the log here, as every failure's
/// maker logs it.
Failure RunFailure(ErrorCode code, ErrorResult result = ErrorResult::None, uint64_t detail = 0, std::wstring what = {});

/// Where the failure of a flow's work becomes what the player and the report are told: the code chosen from the
/// failure, the step that it ends, recorded with it, and its summary unless a window has shown it already or the run is
/// silent. The uninstaller, the recover flow and the login show theirs in boxes of their own and record their own
/// steps.
void ReportFailure(RunContext& run, Step step, Failure failure, Shown shown = Shown::NotYet);

/// As `ReportFailure`, for work that reports no steps of its own.
void TellFailure(RunContext& run, Failure failure);

/// Passes the outcome on. Reports how the flow's work ended, unless it was done, or another run has taken over.
Outcome ReportStopped(RunContext& run, const FlowSteps& steps, WorkEnd end);

/// Passes the outcome on without a step of its own, noting whether its window has told its failure: the run's end
/// tells one that nobody has.
Outcome PassOn(RunContext& run, WorkEnd end);

/// Shows why the game can't start now, in the companion app while one is attached.
bool CheckGameMaintenance(RunContext& run);

/// Reports when the game is closed for maintenance.
bool PassesMaintenanceGate(RunContext& run, const FlowSteps& steps);

/// Reports how the start that followed the flow's work went.
void ReportStart(RunContext& run, const FlowSteps& steps, const Outcome& started);

/// What the install or patch window is to show, by the game's panel link.
PanelPage ResolvePanelLink(const RunContext& run, PanelKind kind);

/// A game that has asked for its own patch gets a moment to end by itself.
void EndCallerProcess(uint32_t process_id);

/// Whoever made the link reads neither the log nor stderr: the refusal keeps the log, and goes to the player and the
/// reports.
Failure LinkRefusal(const RunContext& run, ErrorCode code, PatchVerdict verdict);

/// Before an install over an installed game. `Done` when it is gone; a failed removal has been told in its dialog
/// where that could be shown.
Outcome ConfirmUninstall(RunContext& run);
Outcome UninstallGame(RunContext& run);

} // namespace qel

#pragma once

#include "app/flows/flow_report.h"
#include "games/job_params.h"
#include "windows/panes/main_patch_pane.h"

namespace qel {

/// Brings the installed game up to date in the patch window, then starts it or runs the caller's command.
/// Its variants differ in the steps that they report, where the patch comes from and what follows it.
class PatchFlow
{
public:
    /// `run` must outlive the flow.
    explicit PatchFlow(RunContext& run) : run_(run) {}

    /// The patch that a game or a link asked for, followed by the game or the caller's command.
    Outcome RunPatch();

    /// The game's own emergency patch, after which the game's record says that it has it.
    Outcome RunEmergencyPatch();

    /// The game's files put back as their list says, from the location that the caller or the flag gave.
    Outcome RunRestore();

    /// A patch that a launch found to be due.
    Outcome RunUpdate();

private:
    WorkEnd PatchGame(PatchReason reason);
    static void BeginPatch(PatchManager& manager);
    std::variant<PatchParams, Failure> PrepareManifestPatch() const;
    std::variant<PatchParams, Failure> PrepareListPatch(PatchReason reason);
    void RecordPatch(const PatchParams& params, bool patched);
    Outcome RunPatchCommand();
    Outcome RunLinkPatchCommand();

    RunContext& run_;
};

} // namespace qel

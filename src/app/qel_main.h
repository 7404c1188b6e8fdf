#pragma once

#include "app/flows/run_context.h"
#include "app/pre_checks.h"
#include "foundation/base/com.h"
#include "foundation/base/failure.h"
#include "services/report/log_reporter.h"
#include "windows/frames/run_frames.h"
#include "windows/frames/skinned_prompts.h"

namespace qel {

/// One run of the launcher: its start-up, the flow of the mode that it was asked for (flows/), and its end.
/// All of it happens on one thread, which also owns the windows.
class CQELMain
{
public:
    /// Runs the launcher on a thread of its own and waits for it. Only the first call in a process does anything.
    /// `setup` is null except in a setup run.
    static bool Run(std::wstring command_line, const SetupBlock* setup);

private:
    /// On the host's thread. Marks this process when the run is a link's.
    static RunOptions ReadCommandLine(std::wstring_view command_line, const SetupBlock* setup);
    CQELMain(std::wstring command_line, RunOptions options);

    bool ApplicationMain();
    bool InitFrameWindow();
    bool LoadResources() const;
    bool NeedsElevation() const;
    bool UsesCompanion() const;
    PreChecked RunPreChecks();
    void UpdateServiceShortcuts() const;
    bool CompanionTakesOver() const;
    void ChooseWindowStyle() const;
    bool UsesLocalServer() const;
    Outcome RunModeBesideServer();
    bool EndRun(const Outcome& outcome);
    void RecordLaunch() const;

    /// Both answer whether the new run has started and taken this one over, which then only ends.
    bool RestartSelf();
    bool RestartElevated(LaunchMode mode);

    const std::wstring command_line_;
    std::optional<ComApartment> apartment_; ///< From the frame window's start to the shutdown.
    SkinnedPrompts prompts_;
    SkinnedFrames frames_;
    SingleInstance instance_;
    RunContext run_;
};

} // namespace qel

#pragma once

#include "app/command_line.h"
#include "app/flows/uninstall_flow.h"
#include "app/mode_rules.h"
#include "app/single_instance.h"
#include "engine/manifest/rfm_manifest.h"
#include "engine/patch/restore_info.h"
#include "foundation/base/com.h"
#include "services/report/log_reporter.h"
#include "windows/frames/main_frame.h"
#include "windows/frames/skinned_prompts.h"

#include <algorithm>

namespace qel {

struct FlowSteps;

/// One run of the launcher: what it was asked, the game that it serves, and a flow for each mode (flows/).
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

    // qel_main.cpp: from start-up to shutdown
    bool ApplicationMain();
    bool InitFrameWindow();
    bool LoadResources() const;
    bool LoadGame();
    bool NeedsElevation() const;
    bool UsesCompanion() const;
    bool RunPreChecks();
    void StartLogging();
    void SetBrowserEmulationValues() const;
    void UpdateServiceShortcuts() const;
    bool CompanionTakesOver() const;
    void ChooseWindowStyle() const;
    bool UsesLocalServer() const;
    bool RunModeBesideServer();
    bool RunMode();
    bool EndRun(bool succeeded);
    void ShutDown(bool succeeded);
    void RecordLaunch() const;

    /// Both answer whether the new run has started and taken this one over, which then only ends.
    bool RestartSelf();
    bool RestartElevated(LaunchMode mode);

    // flows/update_steps.cpp
    bool MaintainsLauncher() const;
    bool HandOverTo64BitHost() const; ///< True when that host has taken the run over.
    void UpdateHost() const;
    void UpdateWebViewPack() const;
    bool UpdateExternalModules();
    bool ReportMissingModule(ErrorResult module);
    void ReportPreChecksFailed(LaunchMode asked);

    // flows/mode_handlers.cpp
    bool RunLaunchMode();
    bool RunInstallMode();
    bool RunPatchMode();
    bool RunEmergencyPatchMode();
    bool RunRestoreMode();
    bool RunUpdateMode();
    bool RunRecoverMode();
    bool ReportStopped(const FlowSteps& steps);
    bool PassesMaintenanceGate(const FlowSteps& steps);
    void ReportStart(bool started, const FlowSteps& steps);
    void StartAfterMaintenanceGate(const FlowSteps& steps);
    bool RestartToRestore();

    // flows/setup_flow.cpp
    bool RunSetup();
    bool RunSetupMode();
    bool RunSetupInstall();
    bool RunSetupManualPatch();
    std::optional<bool> OfferStartAfterSetup();

    // flows/install_flow.cpp
    bool InstallGame();
    InstallParams FillInstallParams();
    std::shared_ptr<InstallManager> MakeInstallManager(const InstallParams& params,
                                                       InstallPromptInterface* prompts) const;
    InstallFrameMode PlainFrameMode() const;
    void KeepManifestAfterInstall(const InstallManager& manager);
    void LaunchThroughCompanion();

    // flows/patch_flow.cpp
    bool PatchGame(PatchReason reason);
    std::optional<PatchParams> PrepareManifestPatch();
    std::optional<PatchParams> PrepareListPatch(PatchReason reason);
    void RecordPatch(const PatchParams& params, bool patched);
    bool RunPatchCommand();
    bool RunLinkPatchCommand();

    // flows/game_start.cpp
    bool StartGame();
    bool LoginForGameToken();
    LaunchArguments MakeLaunchArguments(std::wstring passport) const;

    // flows/uninstall_flow.cpp
    UninstallFlow::Outcome UninstallGame();
    bool ConfirmUninstall(); ///< True when the installed game is gone.
    UninstallFlow::Outcome NoteHandOver(UninstallFlow::Outcome outcome);

    // flows/companion_flow.cpp
    bool InstallAndLaunchThroughVint();
    bool InstallCompanion();
    bool StartInstalledCompanion();

    // flows/shared_steps.cpp
    bool CheckGameMaintenance();
    PanelPage ResolvePanelLink(PanelKind kind) const;
    void EndCallerProcess() const;
    void ShowErrorSummary();
    void RecordLinkRefusal(ErrorCode code, PatchVerdict verdict);

    bool IsMode(std::initializer_list<LaunchMode> modes) const { return std::ranges::count(modes, options_.mode) != 0; }
    bool UsesManifests() const { return !manifests_.current.header.name.empty(); }
    static bool IsKorea();

    const std::wstring command_line_;
    RunOptions options_;
    std::optional<ComApartment> apartment_; ///< From the frame window's start to the shutdown.
    CQELLogReporter& reporter_ = CQELLogReporter::GetInstance();
    SkinnedPrompts prompts_;
    SingleInstance instance_;

    CGame game_;
    RFMManifestPair manifests_;
    CRestoreInfo restore_;
    DownloadType download_type_ = DownloadType::Server;

    bool reinstall_notice_ = false;
    bool flagged_restore_ = false;
    bool launch_after_install_ = false;
    bool handed_over_ = false; ///< Another run of the launcher has taken this one over, which only ends.
};

} // namespace qel

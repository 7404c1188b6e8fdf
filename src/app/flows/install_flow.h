#pragma once

#include "app/flows/flow_report.h"
#include "engine/install/install_manager.h"

namespace qel {

/// Installs the game that the run names, in its windows or silently, and starts it afterwards as the player says.
class InstallFlow
{
public:
    /// `run` must outlive the flow.
    explicit InstallFlow(RunContext& run) : run_(run) {}

    /// The install mode: over an installed game only once the player has let that go.
    Outcome Run();

    /// How an install ended, and whether the player said yes to starting the game afterwards.
    struct Installed
    {
        WorkEnd end;
        bool launch_accepted = false;
    };

    /// Asks the player about the terms and the folders, then installs beside the install window.
    Installed Install();

    /// What the install needs to know, by the game and the run's options.
    InstallParams FillParams() const;

    /// An install whose folders are settled already: a setup's manual patch or the companion app.
    WorkEnd InstallPrepared(const InstallParams& params, const std::wstring& panel_address, LaunchOffer offer);

private:
    /// Null, with the failure, when the install can't even begin.
    std::shared_ptr<InstallManager> MakeManager(const InstallParams& params, std::optional<Failure>& failure);
    InstallPromptInterface* Prompts() const;
    InstallFrameMode PlainFrameMode() const;
    Installed RunManager(InstallManager& manager, const PanelPage& page);
    void KeepManifestAfterInstall(const InstallManager& manager);
    void LaunchThroughCompanion() const;

    RunContext& run_;
};

} // namespace qel

#pragma once

#include "app/flows/flow_report.h"
#include "engine/managers/install_manager.h"

namespace qel {

/// The player's install questions, with the install's window among the run's frames.
class FramedInstallPrompts final : public InstallPromptInterface
{
public:
    /// Both must outlive these prompts.
    FramedInstallPrompts(InstallPromptInterface& prompts, RunFramesInterface& frames)
        : prompts_(prompts), frames_(frames)
    {
    }

    Answer ShowMessageBox(const std::wstring& html, Buttons buttons, Look look) override
    {
        return prompts_.ShowMessageBox(html, buttons, look);
    }
    bool ShowSystemBox(const std::wstring& text, const std::wstring& caption, SystemBox box) override
    {
        return prompts_.ShowSystemBox(text, caption, box);
    }
    TermsAnswer ShowStipulation(const std::wstring& address) override { return prompts_.ShowStipulation(address); }
    bool ShowSetupPath(SetupState& state) override { return prompts_.ShowSetupPath(state); }
    void ShowHddLack(const SetupState& state) override { prompts_.ShowHddLack(state); }
    bool Confirm(const std::wstring& question) override { return prompts_.Confirm(question); }
    void ShowInstall(InstallManager& manager, const InstallFrame& frame) override
    {
        frames_.ShowInstall(manager, frame, page_);
    }

    /// The page beside the progress, whose link the install window settles.
    void SetPage(PanelPage page) { page_ = std::move(page); }

private:
    InstallPromptInterface& prompts_;
    RunFramesInterface& frames_;
    PanelPage page_;
};

/// Whether an install shows its windows as the run asks, or always.
enum class InstallWindows
{
    AsAsked,
    Always, ///< A setup program's manual patch, whose window is all that the player sees of it.
};

/// Installs the game that the run names, in its windows or silently, and starts it afterwards as the player says.
class InstallFlow
{
public:
    /// `run` must outlive the flow.
    explicit InstallFlow(RunContext& run) : run_(run), prompts_(run.prompts.install, run.frames) {}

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
    WorkEnd InstallPrepared(const InstallParams& params, PanelPage page, LaunchOffer offer,
                            InstallWindows windows = InstallWindows::AsAsked);

private:
    /// Null, with the failure, when the install can't even begin.
    std::shared_ptr<InstallManager> MakeManager(const InstallParams& params, std::optional<Failure>& failure,
                                                InstallWindows windows = InstallWindows::AsAsked);
    InstallPromptInterface* Prompts(InstallWindows windows = InstallWindows::AsAsked);
    InstallFrameMode PlainFrameMode() const;
    Installed RunManager(InstallManager& manager, PanelPage page);
    void KeepManifestAfterInstall(const InstallManager& manager);
    void LaunchThroughCompanion() const;

    RunContext& run_;
    FramedInstallPrompts prompts_; ///< Outlives every manager that the flow makes.
};

} // namespace qel

#pragma once

#include "engine/install/setup_state.h"
#include "services/prompt/message_prompt.h"

namespace qel {

class InstallManager;

enum class TermsAnswer
{
    Accepted,
    Declined,

    /// The pane or its page could not be loaded.
    Unavailable,
};

enum class InstallFrameMode
{
    Main = 0,
    Mini = 1,

    /// The main frame with nothing in it but the game's web page.
    WebViewOnly = 2,
};

/// The window that accompanies an install.
struct InstallFrame
{
    InstallFrameMode mode = InstallFrameMode::Main;

    /// For the main frame: the image or page beside the progress bar, and its size.
    std::wstring panel_address;
    int32_t panel_width = 0;
    int32_t panel_height = 0;

    /// For the mini frame: a failure is shown to the player.
    bool show_failure = true;
};

/// Everything that an install asks or shows the player. Called on the thread that drives the manager.
class InstallPromptInterface : public MessagePromptInterface
{
public:
    /// Shows the terms of use.
    virtual TermsAnswer ShowStipulation(const std::wstring& address) = 0;

    /// Lets the player change the folders in `state`. False when they give up, or when its kind leaves no choice.
    virtual bool ShowSetupPath(SetupState& state) = 0;

    /// Tells the player that there is no room.
    virtual void ShowHddLack(const SetupState& state) = 0;

    /// Asks in a message box (button style 2, look 2). True only for a clear yes.
    virtual bool Confirm(const std::wstring& question) = 0;

    /// Runs the install window until it closes. The install is already running on the manager's worker.
    virtual void ShowInstall(InstallManager& manager, const InstallFrame& frame) = 0;
};

} // namespace qel

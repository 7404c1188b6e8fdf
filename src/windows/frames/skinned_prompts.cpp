#include "windows/frames/skinned_prompts.h"

#include "foundation/text/html.h"
#include "windows/frames/extra_frame.h"
#include "windows/frames/main_frame.h"

namespace qel {

TermsAnswer SkinnedPrompts::ShowStipulation(const std::wstring& address)
{
    return CExtraFrame().ShowStipulation(address);
}

bool SkinnedPrompts::ShowSetupPath(SetupState& state)
{
    return CExtraFrame().ShowSetupPath(state, restart_to_recover_);
}

void SkinnedPrompts::ShowHddLack(const SetupState& state)
{
    CExtraFrame().ShowHddLack(state);
}

bool SkinnedPrompts::Confirm(const std::wstring& question)
{
    return CExtraFrame().ShowMessageBox(EscapeHtml(question), Buttons::YesNo) == Answer::Confirm;
}

void SkinnedPrompts::ShowInstall(InstallManager& manager, const InstallFrame& frame)
{
    if (frame.mode == InstallFrameMode::Mini)
    {
        CMiniFrame().ShowInstall(manager, frame.show_failure);
        return;
    }

    const PanelPage page{
        frame.panel_address, {frame.panel_width, frame.panel_height}, frame.mode == InstallFrameMode::WebViewOnly};
    CMainFrame().ShowInstall(manager, page);
}

bool SkinnedPrompts::ContinueDespite(const SpecWarning& warning)
{
    return CExtraFrame().ShowSpecWarning(warning);
}

void SkinnedPrompts::ShowMessage(const std::wstring& html)
{
    CExtraFrame().ShowMessageBox(html);
}

void SkinnedPrompts::ShowExecutionTokenErrorAlert()
{
    CExtraFrame().ShowExecutionTokenErrorAlert();
}

void SkinnedPrompts::ShowOtpAlert(const LoginContext& login)
{
    CExtraFrame(login.owner).ShowOtpAlert(login);
}

void SkinnedPrompts::ShowGameRestrictionAlert(const LoginContext& login, const std::wstring& html,
                                              GameRestrictionKind kind)
{
    CExtraFrame(login.owner).ShowGameRestrictionAlert(login, html, kind);
}

std::optional<std::wstring> SkinnedPrompts::ShowVopass(const LoginContext& login, const std::wstring& machine_id)
{
    return CExtraFrame(login.owner).ShowVopass(login, machine_id);
}

NoticeChoice SkinnedPrompts::ShowVopassComplete(HWND owner)
{
    return CExtraFrame(owner).ShowVopassComplete();
}

NoticeChoice SkinnedPrompts::ShowRegisteredPC(HWND owner)
{
    return CExtraFrame(owner).ShowRegisteredPC();
}

} // namespace qel

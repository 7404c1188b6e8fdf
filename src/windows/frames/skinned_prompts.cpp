/*
 * Puts the prompts of the install, login and recover flows to the player, mostly by making a
 * `CExtraFrame` for the one call and passing its answer back. Login prompts that carry an owner
 * window are modal over it; the others have no owner. The system box, the install window and the
 * folder picker go to Windows, `SkinnedFrames` and a free function instead. The only state kept
 * between calls is the recover callback.
 */
#include "windows/frames/skinned_prompts.h"

#include "foundation/text/html.h"
#include "windows/frames/extra_frame.h"
#include "windows/frames/run_frames.h"
#include "windows/panes/folder_dialog.h"

namespace qel {
namespace {

UINT SystemBoxStyle(SystemBox box)
{
    switch (box)
    {
    case SystemBox::Error:
        return MB_OK | MB_ICONERROR;
    case SystemBox::Notice:
        return MB_OK;
    case SystemBox::Question:
        return MB_YESNO;
    case SystemBox::UrgentQuestion:
        return MB_YESNO | MB_SYSTEMMODAL | MB_TOPMOST | MB_SETFOREGROUND;
    }
    // Reached only by a value outside the enumerators, which gets a plain OK box.
    return MB_OK;
}

} // namespace

Answer SkinnedPrompts::ShowMessageBox(const std::wstring& html, Buttons buttons, Look look)
{
    return CExtraFrame().ShowMessageBox(html, buttons, look);
}

bool SkinnedPrompts::ShowSystemBox(const std::wstring& text, const std::wstring& caption, SystemBox box)
{
    // True for Yes alone: a box with just an OK button returns `IDOK`, so `Error` and `Notice`
    // always give false, which is no refusal.
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), SystemBoxStyle(box)) == IDYES;
}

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
    // The question is plain text but the box takes HTML, hence the escaping. Closing the box
    // without a Yes counts as No.
    return CExtraFrame().ShowMessageBox(EscapeHtml(question), Buttons::YesNo) == Answer::Confirm;
}

void SkinnedPrompts::ShowInstall(InstallManager& manager, const InstallFrame& frame)
{
    // `settle` stays empty, so the address is used as the frame gives it.
    const PanelPage page{
        frame.panel_address, {frame.panel_width, frame.panel_height}, frame.mode == InstallFrameMode::WebViewOnly};
    SkinnedFrames().ShowInstall(manager, frame, page);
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

VopassAnswer SkinnedPrompts::ShowVopass(const LoginContext& login, const std::wstring& machine_id)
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

RecoverChoice SkinnedPrompts::ShowRecoverNotice(const std::wstring& game_name)
{
    return CExtraFrame().ShowRecoverNotice(game_name);
}

RecoverChoice SkinnedPrompts::ShowRecoverConfirm(const std::wstring& game_name, const std::wstring& folder)
{
    return CExtraFrame().ShowRecoverConfirm(game_name, folder);
}

std::optional<std::wstring> SkinnedPrompts::BrowseForFolder(const std::wstring& title)
{
    // The qualification matters: the bare name would find this member first and call itself
    // without end.
    return qel::BrowseForFolder(title);
}

} // namespace qel

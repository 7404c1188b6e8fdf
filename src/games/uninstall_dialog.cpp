#include "games/uninstall_dialog.h"

#include "foundation/text/format.h"
#include "games/uninstall_dialog_ids.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

#include <algorithm>
#include <commctrl.h>

namespace qel {
namespace {

/// The one timer: the worker leaves the window alone, and the tick that finds it ended enables the button.
constexpr UINT_PTR kPollTimer = 101;
constexpr Milliseconds kPollInterval = 200ms;

constexpr uint32_t kBarLength = 500;
constexpr uint32_t kCountingShare = 100;
constexpr uint32_t kTicksPerCountingStep = 5;

HMODULE ResourceModule()
{
    return CLocaleManager::GetInstance().GetResourceModule();
}

void BringToFront(HWND window)
{
    for (const HWND place : {HWND_TOPMOST, HWND_NOTOPMOST})
        SetWindowPos(window, place, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

} // namespace

uint32_t UninstallBarPosition(const UninstallProgress& progress, uint32_t ticks)
{
    if (progress.state == UninstallProgress::State::Counting)
        return std::min(ticks / kTicksPerCountingStep, kCountingShare);
    if (progress.total == 0)
        return 0;

    const uint64_t done = std::min(progress.done, progress.total);
    return kCountingShare + static_cast<uint32_t>(done * (kBarLength - kCountingShare) / progress.total);
}

CQELUninstallDlg::CQELUninstallDlg(std::wstring_view game_name, CGameUninstaller& uninstaller)
    : title_(Format(L"%s - %s", LoadString(Text::UninstallTitle), game_name)), uninstaller_(uninstaller)
{
}

Result<> CQELUninstallDlg::DoModal(HWND owner)
{
    const INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    const INT_PTR result = RunModal(ResourceModule(), QEL_UNINSTALL_DIALOG, owner);
    const DWORD error = GetLastError();
    worker_.Join();
    if (result != IDOK)
        return Failure{L"Uninstall dialog", error};
    shown_result_ = true;
    return uninstalled_;
}

bool CQELUninstallDlg::ProcessDialogMessage(const WindowMessage& message)
{
    switch (message.id)
    {
    case WM_INITDIALOG:
        OnInitDialog();
        return true;
    case WM_TIMER:
        OnTimer();
        return true;
    case WM_COMMAND:
        // Enter sends this even while the button is disabled.
        if (LOWORD(message.wparam) == IDOK && !worker_.IsRunning())
            EndDialog(Handle(), IDOK);
        return true;
    default:
        return false;
    }
}

void CQELUninstallDlg::OnInitDialog()
{
    icon_.Reset(static_cast<HICON>(
        LoadImageW(ResourceModule(), MAKEINTRESOURCEW(QEL_UNINSTALL_ICON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.Get()));
    SetWindowTextW(Handle(), title_.c_str());
    SetDlgItemTextW(Handle(), IDOK, LoadString(Text::UninstallClose).c_str());
    SendDlgItemMessageW(Handle(), QEL_UNINSTALL_PROGRESS, PBM_SETRANGE32, 0, kBarLength);
    CenterWindow(Handle(), GetWindow(Handle(), GW_OWNER));
    BringToFront(Handle());

    if (!SetTimer(Handle(), kPollTimer, ToWaitTime(kPollInterval), nullptr) ||
        !worker_.Start([this] { uninstalled_ = uninstaller_.Uninstall(); }))
        EndDialog(Handle(), IDABORT);
}

void CQELUninstallDlg::OnTimer()
{
    // Asked first, so that the progress which is shown last is the final one.
    const bool has_ended = !worker_.IsRunning();

    const UninstallProgress progress = uninstaller_.GetProgress();
    SetDlgItemTextW(Handle(), QEL_UNINSTALL_STATUS, progress.status_text.c_str());
    SendDlgItemMessageW(Handle(), QEL_UNINSTALL_PROGRESS, PBM_SETPOS, UninstallBarPosition(progress, ++ticks_), 0);
    if (!has_ended)
        return;

    KillTimer(Handle(), kPollTimer);
    const HWND button = GetDlgItem(Handle(), IDOK);
    EnableWindow(button, TRUE);
    SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
}

} // namespace qel

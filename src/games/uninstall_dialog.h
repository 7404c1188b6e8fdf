#pragma once

#include "foundation/base/thread.h"
#include "foundation/window/window.h"
#include "games/game_uninstaller.h"

namespace qel {

/// Runs an uninstaller on a worker thread and shows its progress. Only OK closes it, and only once the work has ended.
class CQELUninstallDlg : private Dialog
{
public:
    /// `uninstaller` must outlive the dialog.
    CQELUninstallDlg(std::wstring_view game_name, CGameUninstaller& uninstaller);

    /// False, with the last error set, when the dialog or its worker can't be made; nothing was uninstalled then.
    /// How the uninstall itself went is known to the reporter.
    [[nodiscard]] bool DoModal(HWND owner);

private:
    bool ProcessDialogMessage(const WindowMessage& message) override;
    void OnInitDialog();
    void OnTimer();

    const std::wstring title_;
    CGameUninstaller& uninstaller_;
    UniqueIcon icon_;
    uint32_t ticks_ = 0;
    Thread worker_;
};

/// Where the bar stands, from 0 to 500, after `ticks` of the dialog's timer. Counting the folders takes an unknown time
/// and has the first fifth to creep along.
uint32_t UninstallBarPosition(const UninstallProgress& progress, uint32_t ticks);

} // namespace qel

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

    /// How the uninstall went. A dialog or worker that can't be made fails with the last error, having uninstalled
    /// nothing.
    Result<> DoModal(HWND owner);

    /// Whether the player saw how it went: the dialog shows that until they close it.
    bool HasShownResult() const { return shown_result_; }

private:
    bool ProcessDialogMessage(const WindowMessage& message) override;
    void OnInitDialog();
    void OnTimer();

    const std::wstring title_;
    CGameUninstaller& uninstaller_;
    UniqueIcon icon_;
    uint32_t ticks_ = 0;
    Thread worker_;
    Result<> uninstalled_ = Failure{};
    bool shown_result_ = false;
};

/// Where the bar stands, from 0 to 500, after `ticks` of the dialog's timer. Counting the folders takes an unknown time
/// and has the first fifth to creep along.
uint32_t UninstallBarPosition(const UninstallProgress& progress, uint32_t ticks);

} // namespace qel

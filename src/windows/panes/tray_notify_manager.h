#pragma once

#include "foundation/base/win32.h"

#include <string_view>

namespace qel {

/// One icon in the notification area, which is there to carry a balloon.
class TrayNotifyManager
{
public:
    /// What the owner is sent, with a `NIN_…` code as lParam.
    static constexpr UINT kCallbackMessage = WM_USER + 1;

    TrayNotifyManager() = default;
    TrayNotifyManager(const TrayNotifyManager&) = delete;
    TrayNotifyManager& operator=(const TrayNotifyManager&) = delete;
    ~TrayNotifyManager() { Remove(); }

    /// Does nothing without `info`. Texts are cut to the shell's limits.
    void Show(HWND owner, std::wstring_view info, std::wstring_view title, std::wstring_view tip);
    void Remove();

private:
    NOTIFYICONDATAW icon_{};
};

} // namespace qel

#include "windows/panes/tray_notify_manager.h"

#include "foundation/text/strings.h"
#include "services/locale/locale_manager.h"

namespace qel {

void TrayNotifyManager::Show(HWND owner, std::wstring_view info, std::wstring_view title, std::wstring_view tip)
{
    if (info.empty())
        return;

    icon_ = {.cbSize = sizeof(icon_),
             .hWnd = owner,
             .uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO,
             .uCallbackMessage = kCallbackMessage,
             .hIcon = LoadLauncherIcon()};
    CopyToField(icon_.szInfo, info);
    CopyToField(icon_.szInfoTitle, title);
    CopyToField(icon_.szTip, tip);
    Shell_NotifyIconW(NIM_ADD, &icon_);
}

void TrayNotifyManager::Remove()
{
    if (icon_.hWnd)
        Shell_NotifyIconW(NIM_DELETE, &icon_);
    icon_ = {};
}

} // namespace qel

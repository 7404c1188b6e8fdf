#include "foundation/window/window.h"

#include "foundation/base/module.h"

#include <algorithm>
#include <utility>

namespace qel {
namespace {

// The object's address is kept in the window's own extra bytes, which leaves GWLP_USERDATA to others.
constexpr int kObjectSlot = 0;

RECT WorkAreaNear(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

} // namespace

Window::~Window()
{
    if (const HWND handle = handle_)
    {
        Detach();
        DestroyWindow(handle);
    }
}

bool Window::Create(const WindowClass& window_class, const WindowOptions& options)
{
    if (handle_)
        return false;

    WNDCLASSW record{};
    record.style = window_class.style;
    record.lpfnWndProc = Procedure;
    record.cbWndExtra = sizeof(LONG_PTR);
    record.hInstance = window_class.module ? window_class.module : OwnModule();
    record.hIcon = window_class.icon;
    record.hCursor = window_class.cursor;
    record.hbrBackground = window_class.background;
    record.lpszClassName = window_class.name;
    if (!RegisterClassW(&record) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;

    return CreateWindowExW(options.extended_style, window_class.name, options.title, options.style, options.position.x,
                           options.position.y, options.size.cx, options.size.cy, options.parent, nullptr,
                           record.hInstance, this) != nullptr;
}

void Window::Destroy()
{
    if (handle_)
        DestroyWindow(handle_);
}

LRESULT Window::CallDefault(const WindowMessage& message) const
{
    return DefWindowProcW(handle_, message.id, message.wparam, message.lparam);
}

void Window::Detach()
{
    SetWindowLongPtrW(std::exchange(handle_, nullptr), kObjectSlot, 0);
}

LRESULT CALLBACK Window::Procedure(HWND handle, UINT id, WPARAM wparam, LPARAM lparam)
{
    if (id == WM_NCCREATE)
    {
        auto* creator = static_cast<Window*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        creator->handle_ = handle;
        SetWindowLongPtrW(handle, kObjectSlot, reinterpret_cast<LONG_PTR>(creator));
    }

    // A handler may delete its object, so nothing here touches it afterwards.
    if (auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(handle, kObjectSlot)))
    {
        if (id == WM_NCDESTROY)
            window->Detach();
        if (const MessageResult result = window->ProcessWindowMessage({id, wparam, lparam}))
            return *result;
    }
    return DefWindowProcW(handle, id, wparam, lparam);
}

INT_PTR Dialog::RunModal(HMODULE module, WORD template_id, HWND owner)
{
    return DialogBoxParamW(module, MAKEINTRESOURCEW(template_id), owner, Procedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Dialog::Procedure(HWND handle, UINT id, WPARAM wparam, LPARAM lparam)
{
    if (id == WM_INITDIALOG)
    {
        reinterpret_cast<Dialog*>(lparam)->handle_ = handle;
        SetWindowLongPtrW(handle, DWLP_USER, lparam);
    }

    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(handle, DWLP_USER));
    if (!dialog)
        return FALSE;
    if (id == WM_NCDESTROY)
        dialog->handle_ = nullptr;
    return dialog->ProcessDialogMessage({id, wparam, lparam});
}

void CenterWindow(HWND window, HWND owner)
{
    const bool on_owner = owner && IsWindowVisible(owner) && !IsIconic(owner);
    const RECT work_area = WorkAreaNear(on_owner ? owner : window);
    RECT around = work_area;
    if (on_owner)
        GetWindowRect(owner, &around);

    RECT own{};
    GetWindowRect(window, &own);
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;

    // Left and top win, so that a window larger than the screen keeps its title in reach.
    const LONG x =
        std::max(std::min((around.left + around.right - width) / 2, work_area.right - width), work_area.left);
    const LONG y =
        std::max(std::min((around.top + around.bottom - height) / 2, work_area.bottom - height), work_area.top);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace qel

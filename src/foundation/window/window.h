#pragma once

#include "foundation/base/win32.h"

#include <optional>

namespace qel {

struct WindowMessage
{
    UINT id = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
};

/// A handler's answer; `kNotHandled` leaves the message to the default procedure.
using MessageResult = std::optional<LRESULT>;
constexpr MessageResult kNotHandled;

/// A class of `Window`s. The first window of a name registers it; later descriptions of that name are not read.
struct WindowClass
{
    const wchar_t* name = nullptr;
    UINT style = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    /// Null for the module that this code is linked into.
    HMODULE module = nullptr;
};

struct WindowOptions
{
    /// A child's parent, a top-level window's owner, or `HWND_MESSAGE`.
    HWND parent = nullptr;
    DWORD style = 0;
    DWORD extended_style = 0;
    const wchar_t* title = L"";
    POINT position{CW_USEDEFAULT, CW_USEDEFAULT};
    SIZE size{CW_USEDEFAULT, CW_USEDEFAULT};
};

/// A window and the object that handles its messages. Either may end first: a destroyed window leaves a null handle
/// and can be created again, and a destroyed object takes its window along, even from inside one of its handlers.
/// It belongs to the thread that created it.
class Window
{
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The window's last messages get default handling. A class that must see them calls `Destroy` in its destructor.
    virtual ~Window();

    /// False when there is a window already or none could be made.
    [[nodiscard]] bool Create(const WindowClass& window_class, const WindowOptions& options);
    void Destroy();

    /// Set from WM_NCCREATE until WM_NCDESTROY.
    HWND Handle() const { return handle_; }

protected:
    virtual MessageResult ProcessWindowMessage(const WindowMessage&) { return kNotHandled; }

    /// For a handler that adds to what the system does.
    LRESULT CallDefault(const WindowMessage& message) const;

private:
    static LRESULT CALLBACK Procedure(HWND handle, UINT id, WPARAM wparam, LPARAM lparam);

    void Detach();

    HWND handle_ = nullptr;
};

/// A modal dialog from a template, and the object that handles its messages.
class Dialog
{
public:
    Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    virtual ~Dialog() = default;

    /// Returns what `EndDialog` was given, or -1, with the last error set, when the dialog can't be made.
    INT_PTR RunModal(HMODULE module, WORD template_id, HWND owner);

    /// Set from WM_INITDIALOG until WM_NCDESTROY.
    HWND Handle() const { return handle_; }

protected:
    /// As a dialog procedure: true for a handled message, and for WM_INITDIALOG to have the default focus set.
    virtual bool ProcessDialogMessage(const WindowMessage& message) = 0;

private:
    static INT_PTR CALLBACK Procedure(HWND handle, UINT id, WPARAM wparam, LPARAM lparam);

    HWND handle_ = nullptr;
};

/// Centres a top-level window on its owner if that shows, else on its monitor, and keeps it inside the work area.
void CenterWindow(HWND window, HWND owner = nullptr);

} // namespace qel

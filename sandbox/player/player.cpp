#include "../gallery/gallery_window.h"
#include "foundation/base/com.h"
#include "foundation/base/tick_counter.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "foundation/text/system_text.h"
#include "ui/core/pane.h"

#include <cstdio>

namespace qel {

// Stands for the player at the mouse. It finds a control where the skin beside it says that the control is.
//
//     Player list                           the visible windows, one a line: layout or class, a tab, title
//     Player wait LAYOUT TITLE              waits for such a window; an empty title stands for any
//     Player press LAYOUT TITLE CONTROL     waits for it, and clicks on the control
//
// A plain dialog has the "layout" #32770, and numbers for its controls.
namespace {

constexpr Milliseconds kPatience = 10min;
constexpr std::wstring_view kDialogClass = L"#32770";

std::wstring TextOf(HWND window)
{
    return ReadSystemText([=](wchar_t* text, DWORD size) { return InternalGetWindowText(window, text, size); })
        .value_or(std::wstring());
}

HWND ViewOf(HWND frame)
{
    return FindWindowExW(frame, nullptr, L"QelView", nullptr);
}

std::wstring LayoutOf(HWND window)
{
    if (const HWND view = ViewOf(window))
        return TextOf(view);
    return ReadSystemText([=](wchar_t* text, DWORD size) { return GetClassNameW(window, text, size); })
        .value_or(std::wstring());
}

/// What a plain dialog says, after a tab; empty for any other window.
std::wstring MessageOf(HWND window)
{
    if (LayoutOf(window) != kDialogClass)
        return {};
    std::wstring message;
    for (HWND child = nullptr; (child = FindWindowExW(window, child, L"Static", nullptr));)
        message += L"\t" + TextOf(child);
    return message;
}

/// Says on the error stream why the player gives up, and gives false.
bool GiveUp(const std::wstring& reason)
{
    std::fputs(ToUtf8String(reason).append("\n").c_str(), stderr);
    return false;
}

std::vector<HWND> VisibleWindows()
{
    std::vector<HWND> windows;
    for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, nullptr, nullptr));)
    {
        if (IsWindowVisible(window))
            windows.push_back(window);
    }
    return windows;
}

bool ClickDialog(HWND dialog, int id)
{
    const HWND button = GetDlgItem(dialog, id);
    return IsWindowEnabled(button) &&
           PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool ClickSkinned(HWND frame, std::wstring_view layout, std::wstring_view name)
{
    CView model;
    CPane& pane = model.Engine().Add<CPane>();
    pane.Load(layout);
    model.Engine().SetSize(ClientRect(frame).Extent());
    const CControl* control = pane.FindChild(name);
    if (!control)
    {
        GiveUp(Format(L"the layout %s has no control %s", layout, name));
        std::exit(EXIT_FAILURE);
    }

    const Rect rect = control->GetRect();
    const LPARAM middle = MAKELPARAM(rect.x + rect.width / 2, rect.y + rect.height / 2);
    return PostMessageW(ViewOf(frame), WM_LBUTTONDOWN, MK_LBUTTON, middle) &&
           PostMessageW(ViewOf(frame), WM_LBUTTONUP, 0, middle);
}

bool Act(std::wstring_view layout, std::wstring_view title, std::wstring_view control)
{
    for (const CTickCounter clock; clock.Elapsed() < kPatience; Sleep(ToWaitTime(20ms)))
    {
        for (const HWND window : VisibleWindows())
        {
            if (!IsWindowEnabled(window) || LayoutOf(window) != layout || (!title.empty() && TextOf(window) != title))
                continue;
            if (control.empty() || (layout == kDialogClass ? ClickDialog(window, LeadingInt(control))
                                                           : ClickSkinned(window, layout, control)))
                return true;
        }
    }
    return GiveUp(Format(L"no window %s titled \"%s\" took input in time", layout, title));
}

bool Start()
{
    if (StartToolkit())
        return true;
    const std::wstring& why = CLocaleManager::GetInstance().GetErrorText();
    return GiveUp(Format(L"the toolkit did not start: %s", why.empty() ? L"the skin is missing" : why));
}

bool Play(const std::vector<std::wstring_view>& words)
{
    if (words.size() == 1 && words[0] == L"list")
    {
        for (const HWND window : VisibleWindows())
            std::puts(ToUtf8String(Format(L"%s\t%s%s", LayoutOf(window), TextOf(window), MessageOf(window))).c_str());
        return true;
    }
    if (words.size() == 3 && words[0] == L"wait")
        return Act(words[1], words[2], {});
    return words.size() == 4 && words[0] == L"press" && Start() && Act(words[1], words[2], words[3]);
}

} // namespace
} // namespace qel

int wmain(int count, wchar_t** arguments)
{
    const qel::ComApartment ole{qel::ComApartment::WithOle{}};
    return qel::Play({arguments + 1, arguments + count}) ? EXIT_SUCCESS : EXIT_FAILURE;
}

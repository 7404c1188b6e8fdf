#include "ui/core/view.h"

#include "ui/core/pane.h"

namespace qel {
namespace {

// The customary command numbers of an Edit menu.
constexpr WORD kCopyCommand = 0xE122;
constexpr WORD kCutCommand = 0xE123;
constexpr WORD kPasteCommand = 0xE125;

} // namespace

CView::~CView()
{
    // The controls go first, while their window is still there.
    engine_.Destroy();
    Destroy();
}

bool CView::Create(HWND frame)
{
    const Rect area = ClientRect(frame);
    return Window::Create({.name = L"QelView",
                           .style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                           .cursor = LoadCursorW(nullptr, IDC_ARROW),
                           .background = GetSysColorBrush(COLOR_WINDOW)},
                          {.parent = frame,
                           .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                           .position = {0, 0},
                           .size = {area.width, area.height}});
}

MessageResult CView::ProcessWindowMessage(const WindowMessage& message)
{
    const auto alive = engine_.KeepControlsAlive();
    switch (message.id)
    {
    case WM_CREATE:
        engine_.OnViewCreated();
        OnCreate();
        return 0;
    case WM_DESTROY:
        engine_.OnViewDestroyed();
        return 0;
    case WM_SIZE:
        OnSize({LOWORD(message.lparam), HIWORD(message.lparam)});
        return 0;
    case WM_PAINT:
        engine_.OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    // TRUE says that the cursor is set, which keeps the default procedures from setting theirs over it.
    case WM_SETCURSOR:
        return engine_.OnSetCursorMessage() ? MessageResult(TRUE) : kNotHandled;
    default:
        return PassInput(message) ? MessageResult(0) : kNotHandled;
    }
}

bool CView::PassInput(const WindowMessage& message)
{
    switch (message.id)
    {
    case WM_TIMER:
        return engine_.DispatchTimer(static_cast<TimerId>(message.wparam));
    case WM_COMMAND:
        return OnCommand(LOWORD(message.wparam));
    case WM_SYSKEYDOWN:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return engine_.OnKeyMessage(message);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_CHAR:
        return engine_.OnImeMessage(message);
    default:
        return engine_.OnMouseMessage(message);
    }
}

void CView::OnSize(Size size)
{
    engine_.OnViewSized(size);
    if (CPane* pane = engine_.RootPane())
        pane->OnViewSize();
}

bool CView::OnCommand(WORD command)
{
    CControl* focused = engine_.Focused();
    if (focused && command == kCopyCommand)
        focused->OnCopy();
    else if (focused && command == kCutCommand)
        focused->OnCut();
    else if (focused && command == kPasteCommand)
        focused->OnPaste();
    else
        return false;
    return true;
}

} // namespace qel

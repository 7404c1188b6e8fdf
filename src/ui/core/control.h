#pragma once

#include "foundation/base/enums.h"
#include "foundation/base/event.h"
#include "ui/core/anchor.h"
#include "ui/core/geometry.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel {

class Canvas;
class CControlEngine;
class CCtrlResInfo;

enum class ControlFlag : uint32_t
{
    None = 0,
    Visible = 0x1,
    /// What lies below shows through, so a repaint starts at the root.
    Transparent = 0x2,
    Selectable = 0x4,
    Focusable = 0x8,
    /// Dragging it moves the top-level window.
    AllowFrameMove = 0x10,
    HitTransparentCheck = 0x20,
    NoHitTest = 0x40,
    SelfClip = 0x80,
    WheelTarget = 0x100,
    HideChildren = 0x200,
    NoClip = 0x400,
    TrackStatus = 0x800,
    DrawOverlay = 0x1000,
    DragSource = 0x2000,
    AutoFocus = 0x4000,
    /// Painted after its siblings and its parent's overlay.
    TopPass = 0x8000,
    Editable = 0x10000,
};

enum class ControlEvent
{
    Click = 1,
    HeightChanged = 2,
    /// These two carry the fade's parameter.
    FadedIn = 3,
    FadedOut = 4,
    GripBegan = 5,
    GripMoved = 6,
    GripEnded = 7,
    /// Asks the sender's parent to give the focus to the next focusable sibling.
    FocusNext = 8,
    /// Carries a button's new state, or whether a check box is now ticked.
    StateChanged = 12,
    /// These two carry the scan code in the high word and the virtual key in the low.
    KeyDown = 14,
    KeyUp = 15,
    Character = 16,
};

enum class Redraw
{
    No,
    Yes,
};

/// Never 0 for a running timer.
using TimerId = uint32_t;

struct MouseInput
{
    /// From the receiving control's corner. Only a move without capture comes in the view's coordinates.
    Point at;
    /// `MK_…` bits.
    UINT keys = 0;
};

struct KeyStroke
{
    /// A `VK_…` code.
    UINT key = 0;
    UINT repeat_count = 1;
    UINT scan_code = 0;
    bool extended = false;
    bool was_down = false;
};

struct DragData
{
    static constexpr size_t kMaxSize = 1024;

    CLIPFORMAT format = 0;
    std::vector<uint8_t> bytes;
};

/// An element of a skinned window. Controls form a tree, in which a parent owns its children and events travel up.
/// Rectangles are in the view's client coordinates unless said otherwise. All of it belongs to the view's thread.
class CControl
{
public:
    using Children = std::vector<std::unique_ptr<CControl>>;

    CControl() = default;
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;
    virtual ~CControl() = default;

    // Building and tearing down

    /// Makes this control, which is already in its place in the tree, the root of the archive's layout of that name:
    /// `view.Engine().Add<MyPane>().Load(L"my_pane")`. False when there is no such layout or its root doesn't load.
    bool Load(std::wstring_view layout);
    /// First writes the layout's "default_width" and "default_height", which stay for later loads.
    bool LoadWithSize(std::wstring_view layout, Size default_size);

    /// Builds the described control under `parent`. Null when it doesn't load or the parent won't have it.
    static CControl* CreateFromDescription(const CCtrlResInfo& description, CControl& parent);

    /// Puts a child into its place by depth. Null, with the child destroyed, when this control won't have it.
    virtual CControl* AddChild(std::unique_ptr<CControl> child);
    /// Takes a child out of the tree, and out of the engine's sight. Null when it is no child of this control.
    virtual std::unique_ptr<CControl> RemoveChild(CControl& child);

    /// A new child, for a parent that is known to take it.
    template <typename Control, typename... Arguments>
    Control& Add(Arguments&&... arguments)
    {
        return static_cast<Control&>(*AddChild(std::make_unique<Control>(std::forward<Arguments>(arguments)...)));
    }

    /// Tears the subtree down. A control with a parent is also deleted, though not before the window message in hand
    /// has been served: a handler may destroy the control that called it.
    void Destroy();

    // The tree

    const std::wstring& Name() const { return name_; }
    const std::wstring& Type() const { return type_; }
    const std::wstring& HelpString() const { return help_string_; }
    CControl* Parent() const { return parent_; }
    /// Bottom first.
    const Children& GetChildren() const { return children_; }
    CControlEngine* Engine() const { return engine_; }

    /// The window that shows the tree, and its parent. Null while there is none.
    HWND ViewWindow() const;
    HWND FrameWindow() const;

    /// The first direct child of that name, whatever its ASCII case.
    CControl* FindChild(std::wstring_view name) const;

    /// Null too when the child is of another class.
    template <typename Control>
    Control* FindChild(std::wstring_view name) const
    {
        return dynamic_cast<Control*>(FindChild(name));
    }

    // State

    bool Has(ControlFlag flag) const { return (flags_ & ToNumber(flag)) == ToNumber(flag); }
    void SetFlag(ControlFlag flag, bool set = true);
    bool IsVisible() const { return Has(ControlFlag::Visible); }
    bool IsSelected() const;
    bool IsFocused() const;
    virtual void Show(bool visible, Redraw redraw = Redraw::Yes);

    // Geometry

    /// The edges are inclusive: a control whose left and right are equal is one pixel wide.
    CAnchor left;
    CAnchor right;
    CAnchor top;
    CAnchor bottom;

    Rect GetRect() const;
    /// Fixes all four edges.
    void MoveTo(const Rect& rect, Redraw redraw = Redraw::Yes);
    /// Fixes the edges at (0, 0) and that size, and lets the control lay itself out again.
    void SetSize(Size size);

    /// The box around the visible children, one pixel wider and higher than they are.
    virtual Rect GetContentRect() const;

    /// The anchor at a path such as "parent.title.bottom_anchor". Null when the path leads nowhere.
    const CAnchor* ResolveAnchorRef(std::wstring_view path) const;

    /// The topmost control at `at` that takes input and has the flag.
    virtual CControl* HitTest(Point at, ControlFlag required = ControlFlag::None);
    virtual CControl* HitTestDrop(const FORMATETC& format, Point at);

    // Painting

    /// Paints what the subtree shows of `area`.
    void Paint(Canvas& canvas, const Rect& area);
    /// These repaint before they return. `rect` counts from the control's corner.
    virtual void InvalidateRect(const Rect& rect);
    void Invalidate();
    UniqueGdi<HBITMAP> RenderToBitmap();

    // Services of the engine, which do nothing without one

    /// Calls `OnTimer` every `interval` until the timer is killed or the control destroyed.
    TimerId SetTimer(uint32_t cookie, Milliseconds interval);
    /// Also clears `timer`.
    void KillTimer(TimerId& timer);
    /// Until it is released, every mouse message comes straight to this control.
    void CaptureMouse();
    void ReleaseMouse();

    // What the engine and other controls call

    /// Passes the event to the parent. Panes override it and act by the sender's name.
    virtual void OnEvent(ControlEvent event, CControl& sender, uint32_t parameter);
    virtual void OnTimer(TimerId, uint32_t /*cookie*/) {}
    virtual void OnSelectChange(CControl* previous, CControl* next);
    virtual void OnFocusChange(CControl* previous, CControl* next);

    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnMouseMove(const MouseInput&) {}
    virtual void OnLButtonDown(const MouseInput& mouse);
    virtual void OnLButtonUp(const MouseInput&) {}
    virtual void OnLButtonDblClk(const MouseInput&) {}
    virtual void OnRButtonDown(const MouseInput&) {}
    virtual void OnRButtonUp(const MouseInput&) {}
    virtual void OnRButtonDblClk(const MouseInput&) {}
    virtual void OnMouseWheel(const MouseInput&, int /*delta*/) {}
    /// True when the control has set the cursor.
    virtual bool OnSetCursor(Point) { return false; }

    virtual void OnKeyDown(const KeyStroke& stroke);
    virtual void OnKeyUp(const KeyStroke& stroke);
    virtual void OnChar(wchar_t character);
    virtual void OnCopy() {}
    virtual void OnCut() {}
    virtual void OnPaste() {}
    virtual void OnImeStartComposition() {}
    virtual void OnImeComposition(WPARAM, LPARAM) {}
    virtual void OnImeEndComposition() {}

    virtual bool CanAcceptDrop(const FORMATETC&) { return false; }
    virtual bool OnDragEnter(const FORMATETC&, const STGMEDIUM&, DWORD& /*effect*/) { return false; }
    virtual void OnDragOver(const FORMATETC&, Point, DWORD& /*effect*/) {}
    virtual void OnDragLeave() {}
    virtual void OnDrop(const FORMATETC&, const STGMEDIUM&, DWORD& /*effect*/) {}
    /// What a drag source offers. Nothing, or more than `DragData::kMaxSize`, starts no drag.
    virtual std::optional<DragData> GetDragData() { return std::nullopt; }

protected:
    /// For the root of a tree.
    CControl(CControlEngine& engine, std::wstring type) : engine_(&engine), type_(std::move(type)) {}

    /// Overrides call the base first. False drops the control, and only it.
    virtual bool LoadAttributes(const CCtrlResInfo& description);
    /// The control is in the tree: the base sets its anchors and builds its children. Without a description it is only
    /// laid out again (`SetSize`), which leaves the base nothing to do.
    virtual void OnCreate(const CCtrlResInfo* description);
    /// The control is still whole and in the tree.
    virtual void OnDestroy() {}
    virtual void OnMoving(const Rect&, Redraw) {}
    /// A pane builds its controls before it sizes the window. This follows, for what they derived from their anchors.
    virtual void OnPaneSized() {}
    /// Calls `OnPaneSized` throughout the subtree, children first.
    void ReportPaneSized();

    /// A size that stands in for the description's "width" and "height", which every load of the layout shares and so
    /// isn't written.
    virtual std::optional<Size> NaturalSize() const { return std::nullopt; }

    /// `visible` is the part of the control that needs painting.
    virtual void OnDraw(Canvas&, const Rect& /*visible*/) {}
    virtual void OnDrawOverlay(Canvas&, const Rect& /*visible*/) {}
    /// The rectangles that `SelfClip` keeps the subtree's drawing in.
    virtual std::vector<Rect> GetClipRegion() const { return {GetRect()}; }

    void RaiseEvent(ControlEvent event, uint32_t parameter = 0) { OnEvent(event, *this, parameter); }

    /// For containers that keep their children in the order of arrival.
    CControl* AppendChild(std::unique_ptr<CControl> child);

private:
    enum class Pass
    {
        Ordinary,
        Top,
    };

    void Fix(const Rect& rect);
    CControl* InsertChild(Children::const_iterator before, std::unique_ptr<CControl> child);
    void SetEngine(CControlEngine* engine);
    void PaintChildren(Canvas& canvas, const Rect& visible, Pass pass);
    void FocusSiblingAfter(const CControl& child);

    CControl* parent_ = nullptr;
    CControlEngine* engine_ = nullptr;
    Children children_;
    std::wstring name_;
    std::wstring help_string_;
    std::wstring type_;
    uint32_t flags_ = ToNumber(ControlFlag::Transparent);
    /// Smaller lies on top.
    int zdepth_ = std::numeric_limits<int>::max();
};

} // namespace qel

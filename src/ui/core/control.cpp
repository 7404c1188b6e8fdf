/*
 * Builds a tree of controls from layout descriptions, then places, paints, hit-tests and tears it
 * down. A control first reads its attributes and takes its place by depth, then `OnCreate` sets
 * its anchors and builds its children, which repeats this down the tree. Rectangles are worked out
 * from the four anchors whenever they are asked for. The order of `children_` is the order of
 * painting, and hit tests walk it backwards. Repaints, timers, capture and focus go through the
 * engine pointer, which `SetEngine` hands down the whole subtree, while events climb towards the
 * root.
 */
#include "ui/core/control.h"

#include "foundation/text/strings.h"
#include "ui/core/anchor_ctrl.h"
#include "ui/core/canvas.h"
#include "ui/core/control_engine.h"
#include "ui/core/resource_manager.h"

#include <algorithm>

namespace qel {
namespace {

constexpr std::pair<std::wstring_view, ControlFlag> kFlagAttributes[] = {
    {L"visible", ControlFlag::Visible},
    {L"transparent", ControlFlag::Transparent},
    {L"selectable", ControlFlag::Selectable},
    {L"focusable", ControlFlag::Focusable},
    {L"allow_frame_move", ControlFlag::AllowFrameMove},
    {L"hit_transparent_check", ControlFlag::HitTransparentCheck},
    {L"no_hit_test", ControlFlag::NoHitTest},
    {L"track_status", ControlFlag::TrackStatus},
    {L"self_clip", ControlFlag::SelfClip},
    {L"no_clip", ControlFlag::NoClip},
    {L"auto_focus", ControlFlag::AutoFocus},
    {L"editable", ControlFlag::Editable},
};

struct Edge
{
    std::wstring_view attribute;
    std::wstring_view path_word;
    CAnchor CControl::*anchor;
};

constexpr Edge kLeft{L"left", L"left_anchor", &CControl::left};
constexpr Edge kRight{L"right", L"right_anchor", &CControl::right};
constexpr Edge kTop{L"top", L"top_anchor", &CControl::top};
constexpr Edge kBottom{L"bottom", L"bottom_anchor", &CControl::bottom};
constexpr Edge kEdges[] = {kLeft, kRight, kTop, kBottom};

constexpr int kNoLength = -1;

/// False when the description leaves the edge to its default.
bool ParseEdge(CControl& control, const Edge& edge, const CCtrlResInfo& description)
{
    const std::wstring expression(description.GetAttribute(edge.attribute));
    if (expression.empty())
        return false;

    // An expression that names too few references ends up reading this one.
    (control.*edge.anchor).Parse(control, expression + L":parent." + std::wstring(edge.path_word));
    return true;
}

// Lays out one axis. An edge's own expression wins. Otherwise the start edge follows the parent's,
// and the end edge follows the parent's too if there is no length, or else the start edge: a width
// of 100 puts the right edge at left + 99, because edges are inclusive.
void SetAxis(CControl& control, const Edge& start, const Edge& end, int length, const CCtrlResInfo& description)
{
    const CControl* parent = control.Parent();
    if (!ParseEdge(control, start, description) && parent)
        (control.*start.anchor).SetRelative(parent->*start.anchor, 0);

    if (ParseEdge(control, end, description))
        return;
    if (parent && length == kNoLength)
        (control.*end.anchor).SetRelative(parent->*end.anchor, 0);
    else
        (control.*end.anchor).SetRelative(control.*start.anchor, length - 1);
}

bool EqualsIgnoringAsciiCase(std::wstring_view left, std::wstring_view right)
{
    const auto lower = [](wchar_t letter) { return letter >= L'A' && letter <= L'Z' ? letter - L'A' + L'a' : letter; };
    return std::ranges::equal(left, right, {}, lower, lower);
}

/// Whether it is visible, and all above it but for the root, which never is.
bool IsShown(const CControl& control)
{
    return !control.Parent() || (control.IsVisible() && IsShown(*control.Parent()));
}

// Each half keeps 16 bits: key 0x41 with scan code 0x1E gives 0x001E0041.
uint32_t KeyParameter(const KeyStroke& stroke)
{
    return MAKELONG(stroke.key, stroke.scan_code);
}

} // namespace

// `OnCreate` comes last, when the control has its final place. Moving it there detaches it from
// the engine for a moment, which drops timers, focus and capture that it held by then.
bool CControl::Load(std::wstring_view layout)
{
    const CCtrlResInfo* description = CRSCManager::GetInstance().FindLayout(layout);
    const int depth = zdepth_;
    if (!description || !LoadAttributes(*description))
        return false;

    // It was given its place among its siblings before its depth was known.
    if (CControl* parent = parent_; parent && zdepth_ != depth)
        parent->AddChild(parent->RemoveChild(*this));
    OnCreate(description);
    return true;
}

bool CControl::LoadWithSize(std::wstring_view layout, Size default_size)
{
    if (CCtrlResInfo* description = CRSCManager::GetInstance().FindLayout(layout))
    {
        description->SetAttribute(L"default_width", std::to_wstring(default_size.width));
        description->SetAttribute(L"default_height", std::to_wstring(default_size.height));
    }
    return Load(layout);
}

CControl* CControl::CreateFromDescription(const CCtrlResInfo& description, CControl& parent)
{
    std::unique_ptr<CControl> made = CRSCManager::GetInstance().CreateControl(description.Type());
    // Attributes come before `AddChild`, which sorts by the depth they set, and `OnCreate` after
    // it, since the anchors need the parent. A control that fails to load is deleted on return.
    CControl* control = made->LoadAttributes(description) ? parent.AddChild(std::move(made)) : nullptr;
    if (control)
        control->OnCreate(&description);
    return control;
}

bool CControl::LoadAttributes(const CCtrlResInfo& description)
{
    type_ = description.Type();
    name_ = description.GetAttribute(L"name");
    help_string_ = description.GetAttribute(L"help_string");
    zdepth_ = description.GetInt(L"zdepth", zdepth_);
    // An attribute can only turn a flag on. When it is false or missing, the flag keeps the state
    // it had before.
    for (const auto& [attribute, flag] : kFlagAttributes)
    {
        if (description.GetBool(attribute))
            SetFlag(flag);
    }
    return true;
}

void CControl::OnCreate(const CCtrlResInfo* description)
{
    if (!description)
        return;

    const Size size = NaturalSize().value_or(
        Size{description->GetLength(L"width", kNoLength), description->GetLength(L"height", kNoLength)});
    SetAxis(*this, kLeft, kRight, size.width, *description);
    SetAxis(*this, kTop, kBottom, size.height, *description);

    for (const CCtrlResInfo& child : description->Children())
        CreateFromDescription(child, *this);
}

void CControl::ReportPaneSized()
{
    for (const auto& child : children_)
        child->ReportPaneSized();
    OnPaneSized();
}

// Keeps `children_` sorted from the largest depth to the smallest. The new child goes in front of
// the first one with a smaller depth, hence on top of its equals: 20 added to 30, 20, 10 lands
// just before 10.
CControl* CControl::AddChild(std::unique_ptr<CControl> child)
{
    const auto above =
        std::ranges::find_if(children_, [&](const auto& other) { return other->zdepth_ < child->zdepth_; });
    return InsertChild(above, std::move(child));
}

CControl* CControl::AppendChild(std::unique_ptr<CControl> child)
{
    return InsertChild(children_.end(), std::move(child));
}

CControl* CControl::InsertChild(Children::const_iterator before, std::unique_ptr<CControl> child)
{
    child->parent_ = this;
    child->SetEngine(engine_);
    return children_.insert(before, std::move(child))->get();
}

std::unique_ptr<CControl> CControl::RemoveChild(CControl& child)
{
    const auto place = std::ranges::find(children_, &child, &std::unique_ptr<CControl>::get);
    if (place == children_.end())
        return nullptr;

    std::unique_ptr<CControl> removed = std::move(*place);
    children_.erase(place);
    child.parent_ = nullptr;
    child.SetEngine(nullptr);
    return removed;
}

// The old engine must forget the control while `engine_` still points to it, or it would keep
// timers and references to a control it no longer has. This also happens when a subtree moves
// within the same engine, so its timers end.
void CControl::SetEngine(CControlEngine* engine)
{
    if (engine_)
        engine_->ForgetControl(*this);
    engine_ = engine;
    for (const auto& child : children_)
        child->SetEngine(engine);
}

void CControl::Destroy()
{
    OnDestroy();
    // Each child removes itself from `children_` in its own `Destroy`, which ends the loop and
    // rules out iterators.
    while (!children_.empty())
        children_.front()->Destroy();
    // Anchors that were placed by this control's edges give 0 from now on, rather than read a control that is gone.
    for (const Edge& edge : kEdges)
        (this->*edge.anchor).Reset();

    // Kept in a local because `RemoveChild` clears `engine_`.
    CControlEngine* engine = engine_;
    if (engine)
        engine->ForgetControl(*this);
    if (!parent_)
        return;

    // From here on the object may be deleted, at once if no engine holds it back, so no member may
    // be touched after this.
    std::unique_ptr<CControl> self = parent_->RemoveChild(*this);
    if (engine)
        engine->Retire(std::move(self));
}

HWND CControl::ViewWindow() const
{
    return engine_ ? engine_->View().Handle() : nullptr;
}

HWND CControl::FrameWindow() const
{
    return GetParent(ViewWindow());
}

CControl* CControl::FindChild(std::wstring_view name) const
{
    for (const auto& child : children_)
    {
        if (EqualsIgnoringAsciiCase(child->name_, name))
            return child.get();
    }
    return nullptr;
}

void CControl::SetFlag(ControlFlag flag, bool set)
{
    flags_ = set ? flags_ | ToNumber(flag) : flags_ & ~ToNumber(flag);
}

bool CControl::IsSelected() const
{
    return engine_ && engine_->Selected() == this;
}

bool CControl::IsFocused() const
{
    return engine_ && engine_->Focused() == this;
}

void CControl::Show(bool visible, Redraw redraw)
{
    SetFlag(ControlFlag::Visible, visible);
    // The flag has changed by now, so a control just hidden counts as not shown and its area is
    // repainted from the root, which wipes it away.
    if (redraw == Redraw::Yes)
        Invalidate();
}

Rect CControl::GetRect() const
{
    return Rect::From({left.Evaluate(), top.Evaluate(), right.Evaluate() + 1, bottom.Evaluate() + 1});
}

void CControl::MoveTo(const Rect& rect, Redraw redraw)
{
    // Runs before the anchors change, so overrides still get the old place from `GetRect`.
    OnMoving(rect, redraw);
    Fix(rect);

    // The parent's repaint also covers the place that was left.
    if (redraw == Redraw::Yes)
        (parent_ ? parent_ : this)->Invalidate();
}

void CControl::SetSize(Size size)
{
    Fix(Rect::At({}, size));
    OnCreate(nullptr);
}

// The reverse of `GetRect`: a rectangle that starts at 10 and ends at 15 sets left to 10 and right
// to 14.
void CControl::Fix(const Rect& rect)
{
    left.SetAbsolute(rect.x);
    right.SetAbsolute(rect.EndX() - 1);
    top.SetAbsolute(rect.y);
    bottom.SetAbsolute(rect.EndY() - 1);
}

Rect CControl::GetContentRect() const
{
    std::optional<RECT> box;
    for (const auto& child : children_)
    {
        if (!child->IsVisible())
            continue;
        const RECT rect = child->GetRect().ToRECT();
        const RECT so_far = box.value_or(rect);
        box = {std::min(so_far.left, rect.left), std::min(so_far.top, rect.top), std::max(so_far.right, rect.right),
               std::max(so_far.bottom, rect.bottom)};
    }

    constexpr Rect kNoContent{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 2, 2};
    return box ? Rect::From({box->left, box->top, box->right + 1, box->bottom + 1}) : kNoContent;
}

// Walks the words from left to right. `parent` and child names move to another control, while an
// edge word picks an anchor of the control reached so far. For "parent.title.bottom_anchor" that
// is up, down to `title`, then its bottom edge. The last anchor picked wins, and a path that picks
// none gives null. Reserved words go before child names and, unlike these, must match in case.
const CAnchor* CControl::ResolveAnchorRef(std::wstring_view path) const
{
    const CControl* current = this;
    const CAnchor* anchor = nullptr;
    for (const std::wstring_view word : Split(path, L'.'))
    {
        // An empty word ends the walk but keeps the anchor found so far.
        if (word.empty())
            break;

        if (const Edge* edge = std::ranges::find(kEdges, word, &Edge::path_word); edge != std::end(kEdges))
        {
            anchor = &(current->*edge->anchor);
        }
        else if (word == L"parent")
        {
            current = current->parent_;
        }
        else if (word != L"this")
        {
            current = current->FindChild(word);
            // A guide control is an anchor by its name alone, with no edge word after it.
            if (const auto* guide = dynamic_cast<const CAnchorCtrl*>(current))
                anchor = &guide->Guide();
        }
        if (!current)
            return nullptr;
    }
    return anchor;
}

// Children are asked before the control itself, the last one painted first. A child that is hidden
// or has `NoHitTest` takes its whole subtree out, and the part of a child outside this rectangle
// is not reached. A child without `required` lets the search go on to what lies below it.
CControl* CControl::HitTest(Point at, ControlFlag required)
{
    if (!GetRect().Contains(at))
        return nullptr;

    const auto takes_input = [](const CControl& control) {
        return control.IsVisible() && !control.Has(ControlFlag::NoHitTest);
    };
    for (auto topmost = children_.rbegin(); topmost != children_.rend(); ++topmost)
    {
        CControl* const child = topmost->get();
        if (CControl* hit = takes_input(*child) ? child->HitTest(at, required) : nullptr)
            return hit;
    }
    return takes_input(*this) && Has(required) ? this : nullptr;
}

// Goes the same way as `HitTest`, except that `NoHitTest` does not keep a control from taking a
// drop.
CControl* CControl::HitTestDrop(const FORMATETC& format, Point at)
{
    if (!GetRect().Contains(at))
        return nullptr;

    for (auto topmost = children_.rbegin(); topmost != children_.rend(); ++topmost)
    {
        CControl* const child = topmost->get();
        if (CControl* hit = child->IsVisible() ? child->HitTestDrop(format, at) : nullptr)
            return hit;
    }
    return IsVisible() && CanAcceptDrop(format) ? this : nullptr;
}

void CControl::Paint(Canvas& canvas, const Rect& area)
{
    const Rect visible = area.Intersect(GetRect());
    if (visible.IsEmpty())
        return;

    // Two levels of optional: the outer one says whether there is a clip to restore, while an
    // empty inner one is a real clip that means everything.
    std::optional<Canvas::Clip> outer_clip;
    if (Has(ControlFlag::SelfClip))
        outer_clip.emplace(canvas.SetClip(GetClipRegion()));
    else if (Has(ControlFlag::NoClip))
        outer_clip.emplace(canvas.SetClip(std::nullopt));

    // Later steps draw over earlier ones, which puts the overlay above ordinary children and below
    // those with `TopPass`.
    OnDraw(canvas, visible);
    PaintChildren(canvas, visible, Pass::Ordinary);
    if (Has(ControlFlag::DrawOverlay))
        OnDrawOverlay(canvas, visible);
    PaintChildren(canvas, visible, Pass::Top);

    if (outer_clip)
        canvas.SetClip(std::move(*outer_clip));
}

void CControl::PaintChildren(Canvas& canvas, const Rect& visible, Pass pass)
{
    if (Has(ControlFlag::HideChildren))
        return;

    for (const auto& child : children_)
    {
        if (child->IsVisible() && child->Has(ControlFlag::TopPass) == (pass == Pass::Top))
            child->Paint(canvas, visible);
    }
}

void CControl::InvalidateRect(const Rect& rect)
{
    if (!engine_)
        return;

    // A hidden control covers nothing, however opaque it is.
    const Rect in_view = rect.Moved(GetRect().Origin());
    if (Has(ControlFlag::Transparent) || !IsShown(*this))
        engine_->InvalidateRect(in_view);
    else
        engine_->RedrawControlRect(*this, in_view);
}

void CControl::Invalidate()
{
    InvalidateRect(Rect::At({}, GetRect().Extent()));
}

UniqueGdi<HBITMAP> CControl::RenderToBitmap()
{
    // The canvas covers the control's own place in the view, so `Paint` needs no shift. Since
    // `Paint` does not look at the control's own visibility, a hidden one can be rendered too.
    std::unique_ptr<Canvas> canvas = Canvas::Create(GetRect());
    if (!canvas)
        return {};

    Paint(*canvas, canvas->Area());
    return Canvas::ToBitmap(std::move(canvas));
}

TimerId CControl::SetTimer(uint32_t cookie, Milliseconds interval)
{
    return engine_ ? engine_->SetTimer(*this, cookie, interval) : 0;
}

void CControl::KillTimer(TimerId& timer)
{
    if (engine_)
        engine_->KillTimer(timer);
    timer = 0;
}

void CControl::CaptureMouse()
{
    if (engine_)
        engine_->SetCapturing(this);
}

void CControl::ReleaseMouse()
{
    if (engine_)
        engine_->SetCapturing(nullptr);
}

void CControl::OnEvent(ControlEvent event, CControl& sender, uint32_t parameter)
{
    // A sender raises events on itself first. Without the second test it would look for itself
    // among its own children and the request would stop there.
    if (event == ControlEvent::FocusNext && &sender != this)
        FocusSiblingAfter(sender);
    else if (parent_)
        parent_->OnEvent(event, sender, parameter);
}

void CControl::FocusSiblingAfter(const CControl& child)
{
    const auto place = std::ranges::find(children_, &child, &std::unique_ptr<CControl>::get);
    if (place == children_.end() || !engine_)
        return;

    const auto start = static_cast<size_t>(place - children_.begin());
    for (size_t step = 1; step < children_.size(); ++step)
    {
        // Wraps round and leaves out the start: from index 2 of 4 it tries 3, 0 and 1. If none can
        // take it, the focus stays.
        CControl& sibling = *children_[(start + step) % children_.size()];
        if (sibling.Has(ControlFlag::Focusable))
            return engine_->SetFocus(&sibling);
    }
}

void CControl::OnSelectChange(CControl*, CControl*)
{
    Invalidate();
}

void CControl::OnFocusChange(CControl*, CControl*)
{
    Invalidate();
}

void CControl::OnLButtonDown(const MouseInput&)
{
    if (engine_ && Has(ControlFlag::AllowFrameMove))
        engine_->BeginFrameMove();
}

void CControl::OnKeyDown(const KeyStroke& stroke)
{
    RaiseEvent(ControlEvent::KeyDown, KeyParameter(stroke));
}

void CControl::OnKeyUp(const KeyStroke& stroke)
{
    RaiseEvent(ControlEvent::KeyUp, KeyParameter(stroke));
}

void CControl::OnChar(wchar_t character)
{
    RaiseEvent(ControlEvent::Character, character);
}

} // namespace qel

#include "ui/core/grip_ctrl.h"

#include "ui/core/description.h"

namespace qel {

bool CGripCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    kind_ = description.GetChoice<Kind>(L"type",
                                        {{L"ns", {.cursor = IDC_SIZENS, .vertical = true}},
                                         {L"we", {.cursor = IDC_SIZEWE, .horizontal = true}},
                                         {L"nesw", {.cursor = IDC_SIZENESW, .horizontal = true, .vertical = true}},
                                         {L"nwse", {.cursor = IDC_SIZENWSE, .horizontal = true, .vertical = true}},
                                         {L"all", {.cursor = IDC_SIZEALL, .horizontal = true, .vertical = true}}},
                                        {});
    return true;
}

Point CGripCtrl::GetDragOffset() const
{
    const Point offset = drag_start_ ? CursorPosition() - *drag_start_ : last_offset_;
    return {kind_.horizontal ? offset.x : 0, kind_.vertical ? offset.y : 0};
}

bool CGripCtrl::OnSetCursor(Point)
{
    if (kind_.cursor)
        SetCursor(LoadCursorW(nullptr, kind_.cursor));
    return kind_.cursor != nullptr;
}

void CGripCtrl::OnLButtonDown(const MouseInput&)
{
    CaptureMouse();
    drag_start_ = CursorPosition();
    RaiseEvent(ControlEvent::GripBegan);
}

void CGripCtrl::OnMouseMove(const MouseInput&)
{
    if (drag_start_)
        RaiseEvent(ControlEvent::GripMoved);
}

void CGripCtrl::OnLButtonUp(const MouseInput&)
{
    ReleaseMouse();
    last_offset_ = GetDragOffset();
    drag_start_.reset();
    RaiseEvent(ControlEvent::GripEnded);
}

} // namespace qel

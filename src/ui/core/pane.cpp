#include "ui/core/pane.h"

#include "ui/core/control_engine.h"
#include "ui/core/description.h"
#include "ui/core/grip_ctrl.h"

namespace qel {

bool CPane::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    default_size_ = {description.GetLength(L"default_width"), description.GetLength(L"default_height")};
    min_size_ = {description.GetLength(L"min_width"), description.GetLength(L"min_height")};
    max_size_ = {description.GetLength(L"max_width"), description.GetLength(L"max_height")};
    resizable_ = description.GetBool(L"resizable");
    return true;
}

void CPane::OnCreate(const CCtrlResInfo* description)
{
    CControl::OnCreate(description);
    if (!description || !Engine())
        return;

    if (Parent() == Engine())
        Engine()->SetRootPane(*this);
    ApplyDefaultSize();
    ReportPaneSized();

    for (const auto& child : GetChildren())
    {
        if (child->Has(ControlFlag::AutoFocus))
            return Engine()->SetFocus(child.get());
    }
}

void CPane::ResizeFrame(Size size) const
{
    if (const HWND frame = FrameWindow())
        PlaceWindow(frame, Rect::At(ToScreen(frame, {}), size));
}

void CPane::OnEvent(ControlEvent event, CControl& sender, uint32_t parameter)
{
    const auto* grip = dynamic_cast<const CGripCtrl*>(&sender);
    if (resizable_ && event == ControlEvent::GripBegan)
    {
        frame_at_grip_start_ = WindowRect(FrameWindow());
    }
    else if (resizable_ && event == ControlEvent::GripMoved && grip && grip->Name() == L"grip_nwse")
    {
        const Point offset = grip->GetDragOffset();
        const Size size{std::max(min_size_.width, frame_at_grip_start_.width + offset.x),
                        std::max(min_size_.height, frame_at_grip_start_.height + offset.y)};
        PlaceWindow(FrameWindow(), Rect::At(frame_at_grip_start_.Origin(), size));
    }
    else
    {
        CControl::OnEvent(event, sender, parameter);
    }
}

} // namespace qel

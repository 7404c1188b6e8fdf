#pragma once

#include "ui/core/control.h"

namespace qel {

/// "grip": an invisible handle that shows a sizing cursor and reports being dragged.
class CGripCtrl : public CControl
{
public:
    /// How far the pointer has moved in this drag, or did in the last, in the directions that the grip has.
    Point GetDragOffset() const;

    bool OnSetCursor(Point at) override;
    void OnLButtonDown(const MouseInput& mouse) override;
    void OnMouseMove(const MouseInput& mouse) override;
    void OnLButtonUp(const MouseInput& mouse) override;

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;

private:
    struct Kind
    {
        const wchar_t* cursor = nullptr;
        bool horizontal = false;
        bool vertical = false;
    };

    Kind kind_;
    /// On the screen, since the grip itself may move with the drag.
    std::optional<Point> drag_start_;
    Point last_offset_;
};

} // namespace qel

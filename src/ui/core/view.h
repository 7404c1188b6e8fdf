#pragma once

#include "ui/core/control_engine.h"

namespace qel {

/// The child window that fills a frame and shows one control tree. It only translates messages for its engine.
class CView : public Window
{
public:
    CView() = default;
    ~CView() override;

    /// Makes the window over the frame's client area. The tree outlives it, and shows again in the next one.
    [[nodiscard]] bool Create(HWND frame);

    CControlEngine& Engine() { return engine_; }

protected:
    MessageResult ProcessWindowMessage(const WindowMessage& message) override;

    /// The window exists and the engine has its size: the time for a derived view to load its pane.
    virtual void OnCreate() {}

private:
    void OnSize(Size size);
    bool OnCommand(WORD command);
    /// False for a message that the tree doesn't want.
    bool PassInput(const WindowMessage& message);

    CControlEngine engine_{*this};
};

} // namespace qel

#pragma once

#include "foundation/window/message_loop.h"
#include "foundation/window/question.h"
#include "foundation/window/window.h"
#include "ui/core/pane.h"
#include "ui/core/view.h"
#include "windows/panes/launcher_pane.h"

#include <memory>
#include <type_traits>

namespace qel {

enum class Text : uint32_t;

/// What every frame opens over the panes that it shows: the extra frame's message box, failure and drive panes.
PaneDialogsInterface& FrameDialogs();

/// A top-level window without caption or border, whose whole surface is one skinned pane.
/// Each frame has a loop and an answer of its own, so frames can nest and close in any order.
class CBaseFrame : public Window
{
public:
    ~CBaseFrame() override;

    /// False when the frame has the foreground already, or can't get it.
    bool ForceForeground() const;

protected:
    explicit CBaseFrame(std::unique_ptr<CView> view = std::make_unique<CView>()) : view_(std::move(view)) {}

    /// Makes the window, hidden, around a new pane in place of any earlier one. The pane lives as long as the frame.
    /// A layout that doesn't load leaves it without controls. Null when no window can be made.
    template <typename Pane, typename... Arguments>
    Pane* Open(HWND owner, Text title, std::wstring_view layout, std::optional<Size> size, Arguments&&... arguments)
    {
        if (!CreateFrameWindow(owner, title))
            return nullptr;

        Pane& pane = view_->Engine().Add<Pane>(std::forward<Arguments>(arguments)...);
        if constexpr (std::is_base_of_v<LauncherPane, Pane>)
            pane.SetDialogs(FrameDialogs());
        LoadPane(pane, layout, size);
        return &pane;
    }

    void ShowCentered(HWND owner = nullptr) const;

    /// Serves the thread until the window is gone. Unless its pane closed it with another answer, that is `Cancel`.
    Answer RunUntilClosed(const LoopOptions& options = {});

    virtual void OnClose(Answer answer);
    MessageResult ProcessWindowMessage(const WindowMessage& message) override;

private:
    bool CreateFrameWindow(HWND owner, Text title);
    void LoadPane(CPane& pane, std::wstring_view layout, std::optional<Size> size);
    void UpdateWindowRegion();

    const std::unique_ptr<CView> view_;
    Answer answer_ = Answer::Cancel;
};

} // namespace qel

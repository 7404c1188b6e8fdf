#pragma once

#include "foundation/window/question.h"
#include "ui/core/pane.h"
#include "windows/panes/pane_dialogs.h"

namespace qel {

enum class Text : uint32_t;

/// What all the launcher's panes do with their controls. They go by name, and pass over one that the layout lacks.
class LauncherPane : public CPane
{
public:
    void OnEvent(ControlEvent event, CControl& sender, uint32_t parameter) final;
    void OnKeyDown(const KeyStroke& stroke) final;

    /// By the frame that opens the pane, before its controls load. They must outlive the pane.
    void SetDialogs(PaneDialogsInterface& dialogs) { dialogs_ = &dialogs; }

protected:
    enum class Key
    {
        Enter,
        Escape,
        AltF4,
    };

    enum class Weight
    {
        Regular,
        Bold,
    };

    /// The base minimises the window for "btn_minimize".
    virtual void OnClick(std::wstring_view button);
    virtual void OnKey(Key key) = 0;

    /// Asks the frame to close.
    void Close(Answer answer) const;

    /// A message box over this pane's frame.
    Answer Ask(const std::wstring& html, Buttons buttons, Look look = Look::Notice, HANDLE auto_close = nullptr) const;

    /// Of a text or rich-text control.
    void SetText(std::wstring_view control, std::wstring text) const;
    void SetText(std::wstring_view control, Text text) const;

    /// Colours the first occurrence of `part` in a rich text, or all of it.
    void Mark(std::wstring_view control, std::wstring_view part, COLORREF color, Weight weight = Weight::Regular) const;
    void MarkAll(std::wstring_view control, COLORREF color) const;

    /// False when the layout has no such control.
    bool ShowChild(std::wstring_view control, bool visible = true) const;

    /// A disabled button shows so and ignores the mouse. False when the layout has no such button.
    bool EnableButton(std::wstring_view button, bool enabled) const;

    /// What the pane opens over its frame.
    PaneDialogsInterface& Dialogs() const { return *dialogs_; }

private:
    PaneDialogsInterface* dialogs_ = nullptr;
};

} // namespace qel

#pragma once

#include "foundation/window/question.h"

#include <string>

namespace qel {

enum class Text : uint32_t;

/// The kinds of the system's own message box, each with its buttons and icon.
enum class SystemBox
{
    Error,  ///< OK, with the error icon.
    Notice, ///< OK alone.

    /// Yes and no.
    Question,

    /// Yes and no, in front of every other window, even of other programs.
    UrgentQuestion,
};

/// Message boxes for the player. Each is modal and has no owner.
class MessagePromptInterface
{
public:
    virtual ~MessagePromptInterface() = default;

    /// The launcher's skinned box. `html` is shown as it is: text from outside goes through `EscapeHtml` first.
    virtual Answer ShowMessageBox(const std::wstring& html, Buttons buttons, Look look) = 0;

    /// The skinned box with a text of the resource library.
    Answer ShowText(Text text, Buttons buttons = Buttons::Ok, Look look = Look::Notice);

    /// The system's box, for what is told before the skin is loaded, from a worker, or as a system-modal question.
    /// True only for yes.
    virtual bool ShowSystemBox(const std::wstring& text, const std::wstring& caption, SystemBox box) = 0;
};

} // namespace qel

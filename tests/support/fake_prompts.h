#pragma once

#include "foundation/base/lock.h"
#include "services/prompt/message_prompt.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

/// A message box that was put to the player.
struct ShownBox
{
    std::wstring text;
    std::wstring caption;            ///< Of a system box.
    std::optional<SystemBox> system; ///< Empty for a skinned box.
    Buttons buttons = Buttons::Ok;   ///< Of a skinned box.
    Look look = Look::Notice;

    /// `Answer::Confirm` is a yes.
    Answer answer = Answer::Cancel;
};

/// A player who answers the message boxes in turn from a script, and past its end with cancel, or no. Keeps what
/// each box said. For any thread.
class ScriptedMessages : public MessagePromptInterface
{
public:
    explicit ScriptedMessages(std::vector<Answer> answers = {}) : answers_(answers.begin(), answers.end()) {}

    /// Called on the asking thread before each answer; it may wait.
    std::function<void(const ShownBox&)> on_show;

    Answer ShowMessageBox(const std::wstring& html, Buttons buttons, Look look) override
    {
        return Take({.text = html, .buttons = buttons, .look = look});
    }

    bool ShowSystemBox(const std::wstring& text, const std::wstring& caption, SystemBox box) override
    {
        return Take({.text = text, .caption = caption, .system = box}) == Answer::Confirm;
    }

    std::vector<ShownBox> Shown() const
    {
        const std::scoped_lock lock(mutex_);
        return shown_;
    }

    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const ShownBox& box : Shown())
            texts.push_back(box.text);
        return texts;
    }

private:
    Answer Take(ShownBox box)
    {
        {
            const std::scoped_lock lock(mutex_);
            if (!answers_.empty())
            {
                box.answer = answers_.front();
                answers_.pop_front();
            }
            shown_.push_back(box);
        }
        if (on_show)
            on_show(box);
        return box.answer;
    }

    mutable Mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<ShownBox> shown_;
};

} // namespace qel::test

#pragma once

#include "engine/job/job_error.h"
#include "foundation/base/failure.h"
#include "games/game.h"
#include "services/prompt/message_prompt.h"
#include "windows/frames/run_prompts.h"

namespace qel {

enum class Text : uint32_t;

/// Registers a game whose files are on the disk but whose records are gone, as an install would, downloading nothing.
class RecoverManager
{
public:
    enum class Manner
    {
        Ask,
        Silent,
    };

    /// Both prompts must outlive the manager. Only `Manner::Ask` uses them.
    RecoverManager(CGame game, RecoverPromptInterface& prompts, MessagePromptInterface& messages);

    /// Looks in `folder`, or without one where the game would be installed. Ended when the player gave up.
    Outcome Recover(std::wstring folder, Manner manner);

    /// For the player: why it failed, or that it didn't.
    Text Message() const { return message_; }

private:
    bool IsGameFolder(const std::wstring& folder);
    std::optional<std::wstring> SettleFolder(std::wstring folder, bool found);
    std::optional<std::wstring> BrowseForGameFolder();
    bool RegisterGame(const std::wstring& folder);
    bool FailToRegister(ErrorResult error, std::wstring_view log_line);

    const CGame game_;
    RecoverPromptInterface& prompts_;
    MessagePromptInterface& messages_;
    ErrorResult result_ = ErrorResult::None;
    uint32_t detail_ = 0;
    Text message_;
};

} // namespace qel

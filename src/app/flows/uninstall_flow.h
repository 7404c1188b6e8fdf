#pragma once

#include "app/flows/work_end.h"
#include "app/run/command_line.h"
#include "app/run/single_instance.h"
#include "foundation/base/result.h"
#include "services/prompt/message_prompt.h"

namespace qel {

/// Mode 3: removes the game, or with game code 0 the launcher itself, after asking the player. A launcher that runs
/// from inside what it removes hands the run to a copy of itself in the temporary folder.
class UninstallFlow
{
public:
    /// All must outlive the flow. `instance` is given up before a copy takes the run over.
    UninstallFlow(const RunOptions& options, const CGame& game, SingleInstance& instance,
                  MessagePromptInterface& prompts);

    /// `Done` when it is gone, `Ended` when the player keeps it, `HandedOver` when a copy of the launcher has taken the
    /// run over. A failed removal has been shown in its dialog, unless that couldn't open.
    WorkEnd UninstallGame();

    /// Before an install over an installed game; an explicit install asks first whether to replace it. After a
    /// hand-over the copy does the whole run again, and this one must end.
    WorkEnd ConfirmUninstall();

private:
    bool RunsInsideTarget() const;
    WorkEnd RemoveGame() const;
    bool HandOverToTemporaryCopy();

    const RunOptions& options_;
    const CGame& game_;
    SingleInstance& instance_;
    MessagePromptInterface& prompts_;
};

} // namespace qel

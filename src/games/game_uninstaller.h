#pragma once

#include "foundation/base/lock.h"
#include "foundation/base/result.h"
#include "games/game.h"
#include "services/prompt/message_prompt.h"

namespace qel {

enum class Text : uint32_t;

struct UninstallProgress
{
    enum class State
    {
        NotStarted,
        Counting,
        Deleting,
        Finished,
    };

    State state = State::NotStarted;

    /// In folders.
    uint32_t total = 0;
    uint32_t done = 0;

    std::wstring status_text;
};

/// Removes one installed game: the steps that its description lists, then its shortcuts, folders and records.
class CGameUninstaller
{
public:
    /// `game` and `prompts` must outlive the uninstaller. The questions come in the system's boxes, from the thread
    /// that uninstalls.
    CGameUninstaller(const CGame& game, MessagePromptInterface& prompts);

    /// Fails, with nothing of the game deleted, when it isn't installed, runs or fills a whole drive. What resists
    /// deletion stays, silently.
    Result<> Uninstall();

    /// For any thread.
    UninstallProgress GetProgress() const;

private:
    Failure Refuse(Text status, ErrorResult result, std::wstring report = {});
    bool EndRunningGame() const;
    bool Confirm(const std::wstring& question) const;

    /// The description's steps, with their tokens replaced, and then our own.
    std::vector<CQELUninstallItem> PlanSteps() const;
    std::optional<std::wstring> ExpandPathTokens(std::wstring path) const;
    std::optional<std::wstring> FindDownloadFolder() const;

    void RunSteps(const std::vector<CQELUninstallItem>& steps);
    void RunStep(const CQELUninstallItem& step);
    void DeleteFolder(const std::wstring& path);
    void RemoveUninstallEntry() const;

    void SetStatusText(std::wstring_view text);
    void SetState(UninstallProgress::State state, uint32_t total, uint32_t done);

    const CGame& game_;
    MessagePromptInterface& prompts_;
    const std::wstring root_path_;

    mutable Mutex mutex_;
    UninstallProgress progress_;
};

} // namespace qel

#pragma once

#include "engine/job/job_progress.h"
#include "engine/managers/patch_manager.h"
#include "games/game.h"
#include "games/job_params.h"
#include "windows/panes/main_pane.h"

namespace qel {

enum class PatchReason
{
    Ordinary,
    Restore, ///< The same work, in other words.
};

/// What a patch window says of the patch that it watches. What it refers to must outlive that window.
struct PatchOrder
{
    const CGame& game;

    /// The command that is to follow the patch, if any. Only the log hears of it.
    std::wstring command;
    PatchReason reason = PatchReason::Ordinary;
};

/// Shows how a patch that its manager runs goes, and tells the player how it ended. Its owner has begun the manager;
/// one that couldn't begin is shown as refused.
class CMainPatchPane : public CMainPane
{
public:
    using CMainPane::CMainPane;
    ~CMainPatchPane() override;

    /// `manager` must outlive the window.
    void Start(PatchManager& manager, const PatchOrder& order);

    bool QueryClose() override;

    /// Once the window has closed without success: failed with the failure as the player was told of it, else ended.
    qel::Outcome EndedWith() const;

    /// Also waits for the worker.
    void StopJob() override { EndWorker(); }

protected:
    void OnPoll(TimerId timer, uint32_t cookie) override;

    /// `taken`: the companion app shows it too.
    virtual void ShowPatchProgress(const JobProgress& progress, bool taken);

private:
    void Refuse(Text header);
    void EndWorker();

    void ShowPatchStage(const JobProgress& progress);
    void OnEnded(Stage stage);
    void OnPatched();
    void OnFailed(const Failure& failure);
    bool ExplainRunningGame() const;
    Text ForReason(Text text) const;

    std::optional<PatchOrder> order_;
    PatchManager* manager_ = nullptr;
    std::optional<Failure> told_;
    TimerId timer_ = 0;
    std::optional<Stage> shown_stage_;
};

} // namespace qel

#pragma once

#include "foundation/base/enums.h"
#include "foundation/base/lock.h"
#include "foundation/base/tick_counter.h"
#include "services/report/run_report.h"

#include <memory>
#include <optional>

namespace qel {

/// Keeps the run's step and stage, and forwards them to the companion app. Once started, it also reports each step to
/// the publisher, with the log when the step ends a piece of work that failed. Safe on any thread.
class CQELLogReporter
{
public:
    static CQELLogReporter& GetInstance();

    /// Switches reporting on, and describes the machine and the launcher's files in the log.
    void Start(std::wstring sid, std::wstring position, std::wstring serial);

    void SetGameCode(uint32_t game_code);
    void SetSerialText(std::wstring serial);
    void SetResumeDownMode(uint32_t mode);
    void SetDownloadStatistics(ProgressReport statistics);

    /// The value of the switch "m3vt", which every report carries.
    void SetHandOffValue(std::wstring value);

    /// Records a step and waits for its report to leave, though only briefly. Without a stage, the current one stays.
    void SetStep(Step step, std::optional<Stage> stage = {});

    /// Records the step that ends a piece of work together with the failure that ended it: that step's report carries
    /// the failure and the log. Nothing of it stays for later steps.
    void SetStep(Step step, const Failure& failure);

    /// Records a step without waiting for its report, and without telling the companion app.
    void SetStepInBackground(Step step, std::optional<Stage> stage = {});

    /// Records a stage within the current step. Nothing goes to the publisher.
    void SetProgress(Stage stage);

    /// Makes the time up to now the duration in the next report, so that a window that stays open doesn't count.
    void RefreshElapsedSeconds();

    Step GetStep() const;
    Stage GetStage() const;

    /// `failure` in the stage that the run is in now, for work that has no stages of its own.
    Failure InCurrentStage(Failure failure) const;

    /// A failure that no step of this run reports, as when another run reports the steps: its text goes to the log.
    void NoteFailure(const Failure& failure);

    /// Whether the run has reported or noted a failure, for which its log is kept.
    bool HasFailed() const;

private:
    /// Records the step and queues its report, with `failure` if there is one. Gives an event for when that has left,
    /// unless waiting would be in vain.
    std::shared_ptr<const Event> RecordStep(Step step, std::optional<Stage> stage, std::optional<Failure> failure = {});
    void Wait(const std::shared_ptr<const Event>& sent);
    uint32_t SecondsSinceStep() const;

    mutable Mutex mutex_;
    bool enabled_ = false;
    RunReport report_;
    bool failed_ = false;
    CTickCounter since_step_;
    std::shared_ptr<const Event> last_report_sent_;
    std::shared_ptr<const Event> overdue_report_; ///< The last that a step gave up waiting for.
};

} // namespace qel

#pragma once

#include "engine/job/job_error.h"
#include "engine/job/job_progress.h"
#include "foundation/base/event.h"
#include "foundation/base/lock.h"
#include "foundation/net/transfer.h"
#include "foundation/text/format.h"

#include <atomic>
#include <string>

namespace qel {

class BaseLogFile;

/// How long a job's requests wait for a server's next bytes.
constexpr Milliseconds kDownloadTimeout = 10s;

/// The one record between the running job and whoever watches it. Workers write it and windows poll it; neither calls
/// the other. Every operation may be called from any thread.
class JobState
{
public:
    static JobState& GetInstance();

    JobState();

    /// For a new job: no stage, no counts, no error, and free to run.
    void Start();

    /// As `Start`, but a cancel or a pause that has already been asked for stands.
    void ResetProgress();

    void Cancel();

    /// Holds every worker at its next `ShouldContinue`, where it owns no lock, until `Resume` or `Cancel`.
    void Pause();
    void Resume();

    /// The continue flag, for workers to test between units of work. Doesn't return while the job is paused.
    bool ShouldContinue() const;

    /// Never waits, so it is the test for pollers and for code that holds a lock. True before the first job.
    bool IsCancelled() const { return control_ == Control::Cancelled; }

    /// Waits, then answers as `ShouldContinue`. A cancel ends the wait at once.
    bool Wait(Milliseconds duration) const;

    /// Signalled while the job is cancelled. Every wait and every transfer of a job also waits on this.
    HANDLE CancelEvent() const { return cancelled_.Handle(); }

    /// For the job's requests, so that a cancel ends them however stalled they are.
    TransferOptions Transfer(Milliseconds timeout = kDownloadTimeout) const { return {timeout, CancelEvent()}; }

    void SetStage(Stage stage);

    /// Enters a stage with `total_bytes` of work, none of it done.
    void SetStageAndReset(Stage stage, uint64_t total_bytes = 0);

    void SetTotalBytes(uint64_t bytes);
    void SetDoneBytes(uint64_t bytes);
    void AddDoneBytes(uint64_t bytes);

    /// Takes back what a failed attempt had counted. Stops at 0.
    void SubtractDoneBytes(uint64_t bytes);

    void SetRetrying();

    uint64_t GetDoneBytes() const { return GetProgress().done_bytes; }
    JobProgress GetProgress() const;

    /// Records the error with the current stage, and makes it the status line.
    void SetError(ErrorResult code, int32_t sub_code = 0);

    /// `SetError` for a step that returns its failure: always false. After a cancel it records nothing, since whatever
    /// fails then fails because it was interrupted.
    bool Fail(ErrorResult code, int32_t sub_code = 0);

    Failure GetError() const;
    std::wstring GetStatusLine() const;

    /// The sink is borrowed and must outlive its use. Without one the engine logs nothing.
    void SetLogSink(BaseLogFile* sink) { sink_ = sink; }

    /// Keeps the text as the status line, and logs it.
    template <typename... Arguments>
    void SetStatus(std::wstring_view format, const Arguments&... arguments)
    {
        SetStatusLine(Format(format, arguments...));
    }

    /// Text from outside goes in as an argument, never as the format.
    template <typename... Arguments>
    void Log(std::wstring_view format, const Arguments&... arguments) const
    {
        if (sink_)
            LogLine(Format(format, arguments...));
    }

    /// The game in whose folder the job works, which holds files of the launcher's own; 0 for a folder of no game's.
    void SetGameCode(uint32_t game_code) { game_code_ = game_code; }
    uint32_t GameCode() const { return game_code_; }

    /// Logs a file's size and first bytes, which tell a damaged archive from a proxy's error page.
    void LogFileDump(const std::wstring& path) const;

private:
    enum class Control
    {
        Running,
        Paused,
        Cancelled,
    };

    void SetStatusLine(std::wstring line);
    void LogLine(std::wstring_view line) const;

    mutable Mutex lock_;
    mutable Condition unpaused_;
    std::atomic<Control> control_ = Control::Cancelled; // written under the lock, read without
    Event cancelled_;
    JobProgress progress_;
    Failure failure_;
    std::wstring status_line_;
    std::atomic<BaseLogFile*> sink_ = nullptr;
    std::atomic<uint32_t> game_code_ = 0;
};

/// The process's job state.
inline JobState& Job()
{
    return JobState::GetInstance();
}

/// For a step that was given no folder to install or patch into: says so in the log, and fails with a bad parameter.
bool FailWithoutInstallFolder();

} // namespace qel

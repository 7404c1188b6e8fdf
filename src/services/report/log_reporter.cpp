/*
 * Gathers the run's state in one RunReport under mutex_ and, once Start has enabled it, sends a
 * snapshot for each recorded step from the background. Reports form a chain: each waits for the
 * event of the one before, so that they leave in the order of the steps. SetStep waits a limited
 * time for its report, and after a timeout later steps don't wait while that report is still
 * outstanding. Logging, the companion app and the sending are kept outside the lock.
 */
#include "services/report/log_reporter.h"

#include "foundation/base/detached.h"
#include "foundation/base/immortal.h"
#include "foundation/base/module.h"
#include "foundation/files/file_version.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/log/secrets.h"
#include "foundation/registry/registry.h"
#include "foundation/system/machine.h"
#include "foundation/system/os_version.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "services/companion/companion.h"

#include <algorithm>

namespace qel {
namespace {

// Long enough for the last report of a run to leave before the process ends, short enough for the player.
constexpr Milliseconds kLongestReportWait = 3s;
constexpr size_t kLongestErrorText = 1023;

std::wstring SiblingPath(std::wstring_view name)
{
    return JoinPath(GetParentFolder(GetThisModulePath()), name);
}

/// Empty, with the last error set, when the library is missing or has no answer.
std::wstring ReadHardwareId()
{
    using GetHardwareId = bool(__cdecl*)(char* buffer, unsigned size);
    constexpr WORD kOrdinal = 1;
    constexpr unsigned kBufferSize = 128;

    // From our own folder only: the search order would also try the current folder.
    const UniqueModule library(
        LoadLibraryExW(SiblingPath(L"pelu.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    const auto get_hardware_id = FindExport<GetHardwareId>(library.Get(), MAKEINTRESOURCEA(kOrdinal));
    // Zeroed, so that a library that reports success without writing anything counts as having no
    // answer.
    char id[kBufferSize] = {};
    if (!get_hardware_id || !get_hardware_id(id, kBufferSize) || id[0] == '\0')
        return {};
    return AnsiToWide({id, kBufferSize});
}

void LogEnvironment()
{
    const LauncherVersions versions = LauncherVersions::Read();
    Log(L"exe : %s", versions.exe);
    Log(L"dll : %s", versions.dll);
    Log(L"Resource : %s", versions.resource);
    Log(L"kelvane : %s", GetFileVersionText(SiblingPath(L"kelvane.dll")));
    Log(L"OS : %s", GetOsDisplayName(OsNameDetail::Full));
    Log(L"Admin : %s", IsAdministrator() ? L"True" : L"False");
    Log(L"IE : %s", GetInternetExplorerVersion());
}

/// The games of this range are always started with a serial number, so a start without one is worth a look.
bool ExpectsSerial(uint32_t game_code)
{
    // True for the codes 65536 to 131071: 65537 has 1 in its high word, 131072 has 2.
    return HIWORD(game_code) == 1;
}

/// Sends the report in the background, after the one that `earlier` stands for, and then sets `sent`.
void QueueReport(RunReport report, const std::shared_ptr<const Event>& earlier,
                 const std::shared_ptr<const Event>& sent)
{
    // Copied on the calling thread, so that lines logged while the report waits its turn stay out
    // of it. Reports without an error carry no log.
    std::wstring log = report.error ? CQELLog::GetInstance().GetLogText() : std::wstring();
    const bool queued = RunDetached(
        [report = std::move(report), versions = LauncherVersions::Read(), log = std::move(log), earlier, sent] {
            // This wait has no limit. It ends because each event gets set, either after its report
            // was sent or when it couldn't be queued.
            if (earlier)
                earlier->Wait();
            SendRunReport(report, versions, log);
            sent->Set();
        });
    // Without this, the next report in the chain would wait forever for one that never runs.
    if (!queued)
        sent->Set();
}

} // namespace

CQELLogReporter& CQELLogReporter::GetInstance()
{
    static const Immortal<CQELLogReporter> instance;
    return *instance;
}

void CQELLogReporter::Start(std::wstring sid, std::wstring position, std::wstring serial)
{
    std::wstring hardware_id = ReadHardwareId();
    if (hardware_id.empty())
        Log(L"Faild to get HWID from pelu.dll : %u", GetLastError());

    bool lacks_serial = false;
    {
        const std::scoped_lock lock(mutex_);
        enabled_ = true;
        since_step_.Restart();
        report_.hardware_id = std::move(hardware_id);
        report_.sid = std::move(sid);
        report_.position = std::move(position);
        report_.serial = std::move(serial);
        // Depends on the game code, so SetGameCode has to come before Start for this check to
        // work.
        lacks_serial = report_.serial.empty() && ExpectsSerial(report_.game_code);
    }

    if (lacks_serial)
        Log(L"Command Line : %s", MaskCommandLine(GetCommandLineW()));
    LogEnvironment();
}

void CQELLogReporter::SetGameCode(uint32_t game_code)
{
    Log(L"GameCode : %u", game_code);
    const std::scoped_lock lock(mutex_);
    report_.game_code = game_code;
}

void CQELLogReporter::SetSerialText(std::wstring serial)
{
    const std::scoped_lock lock(mutex_);
    report_.serial = std::move(serial);
}

void CQELLogReporter::SetResumeDownMode(uint32_t mode)
{
    Log(L"Use Resume Down Mode : %u", mode);
    const std::scoped_lock lock(mutex_);
    report_.resume_mode = mode;
}

void CQELLogReporter::SetDownloadStatistics(ProgressReport statistics)
{
    const std::scoped_lock lock(mutex_);
    // Stays in report_, so every later snapshot includes it until it is replaced.
    report_.download = std::move(statistics);
}

void CQELLogReporter::SetHandOffValue(std::wstring value)
{
    const std::scoped_lock lock(mutex_);
    report_.hand_off = std::move(value);
}

void CQELLogReporter::SetStep(Step step, std::optional<Stage> stage)
{
    // The companion app hears of the step only after its report has left or the wait has run out.
    Wait(RecordStep(step, stage));
    Companion().ReportStep();
}

void CQELLogReporter::SetStep(Step step, const Failure& failure)
{
    Failure reported = failure;
    // The minimum matters for short texts too: resize with a larger size would pad them with null
    // characters.
    reported.what.resize(std::min(reported.what.size(), kLongestErrorText));
    Wait(RecordStep(step, std::nullopt, std::move(reported)));
    Companion().ReportStep();
}

void CQELLogReporter::Wait(const std::shared_ptr<const Event>& sent)
{
    // Null means that there is nothing to wait for: reporting is off, or an earlier report is
    // still stuck.
    if (sent && !sent->Wait(kLongestReportWait))
    {
        const std::scoped_lock lock(mutex_);
        overdue_report_ = sent;
    }
}

void CQELLogReporter::SetStepInBackground(Step step, std::optional<Stage> stage)
{
    // The event is dropped here, but last_report_sent_ keeps it, so the next report still follows
    // this one.
    RecordStep(step, stage);
}

std::shared_ptr<const Event> CQELLogReporter::RecordStep(Step step, std::optional<Stage> stage,
                                                         std::optional<Failure> failure)
{
    std::unique_lock lock(mutex_);
    // Set before the check of enabled_, so that HasFailed also answers when reporting is off.
    failed_ = failed_ || failure.has_value();
    report_.step = step;
    report_.stage = stage.value_or(report_.stage);
    // 0 means that no duration has been fixed. If RefreshElapsedSeconds stored 12 and a window
    // then stayed open for a minute, the report says 12 and not 72.
    if (report_.seconds == 0)
        report_.seconds = SecondsSinceStep();
    since_step_.Restart();
    if (!enabled_)
        return nullptr;

    RunReport snapshot = report_;
    // The failure goes into the copy alone, which keeps it out of the reports of later steps.
    if (failure)
        snapshot.error = std::move(failure);
    report_.seconds = 0;
    const auto sent = std::make_shared<const Event>();
    // Exchanged under the same lock as the snapshot, so that steps from two threads are chained in
    // the order in which they were recorded.
    std::shared_ptr<const Event> earlier = std::exchange(last_report_sent_, sent);
    // The new report queues behind the overdue one, so waiting for it would most likely time out
    // as well. It is still sent, and waiting resumes once the overdue report has gone.
    const bool host_is_silent = overdue_report_ && !overdue_report_->IsSet();
    lock.unlock();

    QueueReport(std::move(snapshot), earlier, sent);
    return host_is_silent ? nullptr : sent;
}

void CQELLogReporter::SetProgress(Stage stage)
{
    {
        const std::scoped_lock lock(mutex_);
        report_.stage = stage;
    }
    Companion().ReportStep();
}

void CQELLogReporter::RefreshElapsedSeconds()
{
    const std::scoped_lock lock(mutex_);
    // The clock keeps running, so a later call replaces this value with the longer time since the
    // last step.
    report_.seconds = SecondsSinceStep();
}

uint32_t CQELLogReporter::SecondsSinceStep() const
{
    // Rounds down to whole seconds: 1.9 seconds count as 1.
    return static_cast<uint32_t>(since_step_.Elapsed() / 1s);
}

void CQELLogReporter::NoteFailure(const Failure& failure)
{
    if (!failure.what.empty())
        Log(L"%s", failure.what);
    const std::scoped_lock lock(mutex_);
    failed_ = true;
}

bool CQELLogReporter::HasFailed() const
{
    const std::scoped_lock lock(mutex_);
    return failed_;
}

Step CQELLogReporter::GetStep() const
{
    const std::scoped_lock lock(mutex_);
    return report_.step;
}

Stage CQELLogReporter::GetStage() const
{
    const std::scoped_lock lock(mutex_);
    return report_.stage;
}

Failure CQELLogReporter::InCurrentStage(Failure failure) const
{
    // Changes the by-value copy; the caller's failure keeps its own stage.
    failure.stage = GetStage();
    return failure;
}

} // namespace qel

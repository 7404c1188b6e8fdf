#include "engine/job/job_state.h"

#include "foundation/base/immortal.h"
#include "foundation/files/file.h"
#include "foundation/log/log.h"

#include <algorithm>
#include <array>

namespace qel {
namespace {

constexpr size_t kMaxStatusLength = 1023;
constexpr size_t kMaxLogLineLength = 4095;
constexpr size_t kDumpedBytes = 256;

std::wstring ToReadableText(ByteView bytes)
{
    std::wstring text;
    for (const uint8_t byte : bytes)
    {
        if (byte == '%')
            text += L'_';
        else if (byte == 0)
            text += L' ';
        else if ((byte >= ' ' && byte <= '~') || byte == '\r' || byte == '\n')
            text += byte;
        else
            text += Format(L"_%02X", byte);
    }
    return text;
}

} // namespace

JobState& JobState::GetInstance()
{
    static Immortal<JobState> instance;
    return *instance;
}

JobState::JobState()
{
    cancelled_.Set();
}

void JobState::Start()
{
    ResetProgress();

    std::scoped_lock held(lock_);
    cancelled_.Reset();
    control_ = Control::Running;
    unpaused_.NotifyAll();
}

void JobState::ResetProgress()
{
    std::scoped_lock held(lock_);
    progress_ = {};
    failure_ = {};
    status_line_.clear();
}

void JobState::Cancel()
{
    // The flag comes first, so that whoever the event wakes finds the job cancelled.
    std::scoped_lock held(lock_);
    control_ = Control::Cancelled;
    cancelled_.Set();
    unpaused_.NotifyAll();
}

void JobState::Pause()
{
    std::scoped_lock held(lock_);
    if (control_ == Control::Running)
        control_ = Control::Paused;
}

void JobState::Resume()
{
    std::scoped_lock held(lock_);
    if (control_ == Control::Paused)
        control_ = Control::Running;
    unpaused_.NotifyAll();
}

bool JobState::ShouldContinue() const
{
    if (control_ == Control::Running)
        return true;

    std::scoped_lock held(lock_);
    unpaused_.Wait(lock_, [this] { return control_ != Control::Paused; });
    return control_ == Control::Running;
}

bool JobState::Wait(Milliseconds duration) const
{
    cancelled_.Wait(duration);
    return ShouldContinue();
}

void JobState::SetStage(Stage stage)
{
    std::scoped_lock held(lock_);
    progress_.stage = stage;
}

void JobState::SetStageAndReset(Stage stage, uint64_t total_bytes)
{
    std::scoped_lock held(lock_);
    progress_.stage = stage;
    progress_.total_bytes = total_bytes;
    progress_.done_bytes = 0;
}

void JobState::SetTotalBytes(uint64_t bytes)
{
    std::scoped_lock held(lock_);
    progress_.total_bytes = bytes;
}

void JobState::SetDoneBytes(uint64_t bytes)
{
    std::scoped_lock held(lock_);
    progress_.done_bytes = bytes;
}

void JobState::AddDoneBytes(uint64_t bytes)
{
    std::scoped_lock held(lock_);
    progress_.done_bytes += bytes;
}

void JobState::SubtractDoneBytes(uint64_t bytes)
{
    // Below 0 the count would wrap, and the bar would show the stage as done.
    std::scoped_lock held(lock_);
    progress_.done_bytes -= std::min(bytes, progress_.done_bytes);
}

void JobState::SetRetrying()
{
    std::scoped_lock held(lock_);
    progress_.retrying = true;
}

JobProgress JobState::GetProgress() const
{
    std::scoped_lock held(lock_);
    return progress_;
}

void JobState::SetError(ErrorResult code, int32_t sub_code)
{
    std::unique_lock held(lock_);
    const Stage stage = progress_.stage;
    failure_ = JobFailed(stage, code, sub_code);
    held.unlock();

    SetStatus(L"ErrCode : %d - %d - %d", stage, code, sub_code);
}

bool JobState::Fail(ErrorResult code, int32_t sub_code)
{
    if (!IsCancelled())
        SetError(code, sub_code);
    return false;
}

bool FailWithoutInstallFolder()
{
    Job().Log(L"Install Path is empty");
    return Job().Fail(ErrorResult::BadParameter);
}

Failure JobState::GetError() const
{
    std::scoped_lock held(lock_);
    return failure_;
}

std::wstring JobState::GetStatusLine() const
{
    std::scoped_lock held(lock_);
    return status_line_;
}

void JobState::LogFileDump(const std::wstring& path) const
{
    if (!sink_)
        return;

    Log(L"File Path : %s", path);
    File file = File::Open(path, File::Mode::Read);
    if (!file)
        return;
    Log(L"File Size : %I64u", file.Size().value_or(0));

    std::array<uint8_t, kDumpedBytes> head;
    const size_t size = file.Read(head).value_or(0);
    Log(L"File Contents :\n%s", ToReadableText({head.data(), size}));
}

void JobState::SetStatusLine(std::wstring line)
{
    line.resize(std::min(line.size(), kMaxStatusLength));
    // Logged before the lock is taken, so that a slow sink never holds up the windows that poll.
    LogLine(line);

    std::scoped_lock held(lock_);
    status_line_ = std::move(line);
}

void JobState::LogLine(std::wstring_view line) const
{
    if (BaseLogFile* const sink = sink_)
        sink->PutLine(line.substr(0, kMaxLogLineLength));
}

} // namespace qel

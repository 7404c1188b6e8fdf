#pragma once

#include "engine/job/job_state.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "measure.h"

#include <deque>

namespace qel::bench {

/// Keeps the job's last log lines, to be shown when the job fails.
class RecentLines final : public BaseLogFile
{
public:
    static constexpr size_t kKept = 40;

    void PutLine(std::wstring_view text) override
    {
        std::scoped_lock held(lock_);
        lines_.emplace_back(text);
        if (lines_.size() > kKept)
            lines_.pop_front();
    }

    void PutText(std::wstring_view text) override { PutLine(text); }

    /// Prints them to standard output, for the harness to show with the failure.
    void Print()
    {
        std::scoped_lock held(lock_);
        for (const std::wstring& line : lines_)
        {
            const Bytes text = Utf16ToUtf8(line);
            std::printf("log: %.*s\n", static_cast<int>(text.size()), reinterpret_cast<const char*>(text.data()));
        }
    }

private:
    Mutex lock_;
    std::deque<std::wstring> lines_;
};

/// `Measure` for work that runs as a job: when it fails, the job's error and its last log lines follow the figures,
/// so that a failed benchmark says why.
template <typename Work>
int MeasureJob(Work work)
{
    RecentLines log;
    Job().SetLogSink(&log);
    const int exit_code = Measure(work);
    Job().SetLogSink(nullptr);
    if (exit_code == EXIT_SUCCESS)
        return exit_code;

    const Failure failure = Job().GetError();
    std::printf("failed: result %d, detail %llu, stage %d\n", static_cast<int>(failure.result),
                static_cast<unsigned long long>(failure.detail), static_cast<int>(failure.stage));
    log.Print();
    return exit_code;
}

} // namespace qel::bench

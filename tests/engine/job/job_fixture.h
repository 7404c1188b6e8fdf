#pragma once

#include "engine/facade/job_facades.h"
#include "engine/job/job_state.h"
#include "foundation/base/thread.h"
#include "foundation/log/log.h"
#include "support/files.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <gmock/gmock.h>

namespace qel::test {

/// Keeps the lines that the engine logs.
class RecordedLog : public BaseLogFile
{
public:
    void PutLine(std::wstring_view text) override { PutText(std::wstring(text) + L'\n'); }

    void PutText(std::wstring_view text) override
    {
        const std::scoped_lock lock(mutex_);
        text_ += text;
    }

    std::wstring Text() const
    {
        const std::scoped_lock lock(mutex_);
        return text_;
    }

    bool Has(std::wstring_view part) const { return Text().find(part) != std::wstring::npos; }

private:
    mutable Mutex mutex_;
    std::wstring text_;
};

/// A running patch job with a log, which is shown when the test fails, and a folder to work in.
class JobTest : public testing::Test
{
protected:
    JobTest()
    {
        EXPECT_TRUE(job_);
        SetJobLogSink(&log_);
    }

    ~JobTest() override
    {
        Job().SetLogSink(nullptr);
        if (HasFailure())
            ADD_FAILURE() << "The job's log: " << testing::PrintToString(log_.Text());
    }

    /// Runs `work` on a thread and cancels the job once `moment` has come. Gives what `work` answered.
    static bool CancelWhen(const std::function<bool()>& moment, const std::function<bool()>& work)
    {
        bool result = false;
        Thread worker;
        EXPECT_TRUE(worker.Start([&] { result = work(); }));
        EXPECT_TRUE(WaitUntil(moment));
        CancelJob();
        worker.Join();
        return result;
    }

    JobLease job_ = TakeJob(JobKind::Patch);
    RecordedLog log_;
    TempFolder temp_;
};

/// The paths that were fetched with GET so far, in order.
inline std::vector<std::wstring> FetchedPaths(std::wstring_view pattern)
{
    std::vector<std::wstring> paths;
    for (const sandbox::Request& request : sandbox::Requests(pattern))
    {
        if (request.method == L"GET")
            paths.push_back(request.path);
    }
    return paths;
}

} // namespace qel::test

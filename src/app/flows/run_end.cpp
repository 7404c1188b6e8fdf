#include "app/flows/run_end.h"

#include "app/flows/flow_report.h"
#include "foundation/files/file_system.h"
#include "foundation/log/log.h"
#include "services/report/log_reporter.h"

namespace qel {

RunEnd TellRunEnd(RunContext& run, const Outcome& outcome)
{
    const bool handed_over = run.handed_over || outcome.GetKind() == Outcome::Kind::HandedOver;
    RunEnd end{.succeeded = outcome.IsDone() || handed_over, .handed_over = handed_over};
    if (outcome.IsFailed() && !handed_over)
    {
        const Failure& failure = outcome.Why();
        Log(L"The run failed : error %d, result %d, detail %I64u", static_cast<int32_t>(failure.code),
            static_cast<int32_t>(failure.result), failure.detail);
        if (!run.failure_told)
            TellFailure(run, failure);
    }
    end.keeps_log = outcome.IsFailed() || CQELLogReporter::GetInstance().HasFailed();
    return end;
}

void CloseRunLog(const RunEnd& end)
{
    CQELLog& log = CQELLog::GetInstance();
    log.Close();
    if (!end.keeps_log)
        RemoveFile(log.GetPath());
}

} // namespace qel

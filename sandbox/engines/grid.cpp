// Stands in for "zrDownload.dll". It has no peers: every file comes from the server.
// QEL_FAIL_EngineEvent is raised during the initialisation, and the error QEL_FAIL_ErrorEvent as a job starts.

#include "foundation/base/thread.h"
#include "foundation/files/file_system.h"
#include "foundation/net/url.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "qel/grid_download.h"
#include "stand_in.h"

#include <deque>

using namespace qel;
using namespace qel::stand_in;

struct GridEventData
{
    uint64_t bytes = 0;
    uint32_t error = 0;
    std::wstring detail{};
};

struct GridJob
{
    struct Item
    {
        std::wstring base_url;
        std::wstring name;
        std::wstring folder;
    };

    std::deque<Item> waiting;
    uint64_t total_bytes = 0;
    uint64_t done_bytes = 0;
    Event stop;
    Thread worker;
};

namespace {

constexpr uint32_t kFileRefused = 514;
constexpr Milliseconds kRetryInterval = 200ms;

GridEventCallback callback;
void* callback_user;

void Raise(uint32_t event, GridEventData data = {})
{
    callback(event, &data, callback_user);
}

void RaiseError(uint32_t code, const std::wstring& detail = {})
{
    Raise(GRID_EVENT_ERROR, {.error = code, .detail = detail});
}

FetchResult FetchPatiently(const GridJob::Item& item, const Event& stop)
{
    const auto fetch = [&] { return Fetch(item.base_url, item.name, item.folder, stop); };
    FetchResult result = fetch();
    if (result != FetchResult::NoNetwork)
        return result;

    RaiseError(GRID_NETWORK_LOST);
    while (result == FetchResult::NoNetwork)
        result = stop.Wait(kRetryInterval) ? FetchResult::Stopped : fetch();
    RaiseError(GRID_NETWORK_BACK);
    return result;
}

void Run(GridJob& job)
{
    Raise(GRID_EVENT_JOB_INITIALIZED, {job.total_bytes});
    if (const std::optional<int32_t> error = Fault(L"ErrorEvent"))
        RaiseError(*error, L"as asked");

    for (; !job.waiting.empty(); job.waiting.pop_front())
    {
        const GridJob::Item& item = job.waiting.front();
        const FetchResult result = FetchPatiently(item, job.stop);
        if (result == FetchResult::Stopped)
            return;
        if (result != FetchResult::Done)
            return RaiseError(result == FetchResult::Refused ? kFileRefused : uint32_t{GRID_DISK_FULL}, item.name);

        job.done_bytes += GetFileSizeByName(JoinPath(item.folder, item.name)).value_or(0);
        Raise(GRID_EVENT_PROGRESS, {job.done_bytes});
        Raise(GRID_EVENT_FILE_COMPLETE);
    }
    Raise(GRID_EVENT_JOB_COMPLETE);
}

void Stop(GridJob& job)
{
    job.stop.Set();
    job.worker.Join();
}

} // namespace

uint32_t GridDown_InitializeEX(uint32_t, GridEventCallback on_event, void* user, uint32_t)
{
    callback = on_event;
    callback_user = user;
    if (const std::optional<int32_t> event = Fault(L"EngineEvent"))
        callback(*event, nullptr, user);
    return Enter(__func__).value_or(GRID_OK);
}

uint32_t GridDown_Finalize()
{
    return Enter(__func__).value_or(GRID_OK);
}

uint32_t GridDown_SetConfig(const char* job_name)
{
    return Enter(__func__, AnsiToWide(job_name)).value_or(GRID_OK);
}

uint32_t GridDown_CreateJobExV2(GridJob** job, uint32_t, const char*)
{
    if (const std::optional<int32_t> fault = Enter(__func__))
        return *fault;
    *job = std::make_unique<GridJob>().release();
    return GRID_OK;
}

uint32_t GridDown_DestroyJob(GridJob* job)
{
    const std::unique_ptr<GridJob> owned(job);
    Stop(*job);
    return Enter(__func__).value_or(GRID_OK);
}

uint32_t GridDown_AddFileExV2(GridJob* job, const char* url, const char* folder, uint32_t, uint64_t size,
                              uint32_t size_class)
{
    if (const std::optional<int32_t> fault =
            Enter(__func__, Format(L"%I64d, %u", static_cast<int64_t>(size), size_class)))
        return *fault;

    const std::string_view address = url;
    const size_t name = address.rfind('/') + 1;
    job->waiting.push_back(
        {PercentEncode(address.substr(0, name), ":/.-_"), AnsiToWide(address.substr(name)), AnsiToWide(folder)});
    job->total_bytes += size_class == GRID_SIZE_UNKNOWN ? 0 : size;
    return GRID_OK;
}

uint32_t GridDown_StartJob(GridJob* job, uint32_t)
{
    if (const std::optional<int32_t> fault = Enter(__func__))
        return *fault;

    Stop(*job);
    job->stop.Reset();
    return job->worker.Start([job] { Run(*job); }) ? GRID_OK : GRID_UNAVAILABLE;
}

uint32_t GridDown_StopJob(GridJob* job)
{
    Stop(*job);
    return Enter(__func__).value_or(GRID_OK);
}

uint32_t GridDown_GetInitializeData(GridEventData* data, GridInitializeData* record)
{
    record->total_bytes = data->bytes;
    return GRID_OK;
}

uint32_t GridDown_GetProgressDataEx(GridEventData* data, GridProgressData* record)
{
    record->done_bytes = data->bytes;
    return GRID_OK;
}

uint32_t GridDown_GetFileCompleteData(GridEventData*, GridFileCompleteData*)
{
    return GRID_OK;
}

uint32_t GridDown_GetJobCompleteData(GridEventData*, GridJobCompleteData*)
{
    return GRID_OK;
}

/// The detail comes without a terminator, which nothing promises.
uint32_t GridDown_GetErrorDetailLen(GridEventData* data, uint32_t* bytes)
{
    *bytes = static_cast<uint32_t>(AsBytes(data->detail).size());
    return GRID_OK;
}

uint32_t GridDown_GetErrorData(GridEventData* data, GridErrorData* record)
{
    record->code = data->error;
    data->detail.copy(record->detail, data->detail.size());
    return GRID_OK;
}

uint32_t GridDown_GetUserData()
{
    return GRID_OK;
}

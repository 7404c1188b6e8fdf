#include "engine/grid/grid_events.h"

#include "engine/grid/grid_wrapper.h"
#include "engine/job/job_state.h"
#include "foundation/base/bytes.h"
#include "foundation/text/strings.h"

#include <algorithm>
#include <utility>

namespace qel {
namespace {

constexpr Milliseconds kRecoveryTime = 5s;
constexpr size_t kMaxDetailBytes = kMiB;

struct GridError
{
    uint32_t code = GRID_OK;
    std::wstring detail;
};

template <typename Record>
Record Fetch(uint32_t(__cdecl* get)(GridEventData*, Record*), GridEventData* data)
{
    Record record{};
    if (get)
        get(data, &record);
    return record;
}

/// The code can't be had without room for all of the detail, so an absurd length leaves both unread.
GridError FetchError(GridEventData* data)
{
    const GridWrapper::EntryPoints& grid = GridWrapper::GetInstance().Api();
    const uint32_t bytes = Fetch(grid.get_error_detail_length, data);
    if (bytes > kMaxDetailBytes)
        return {};

    std::wstring detail(bytes / sizeof(wchar_t) + 1, L'\0');
    GridErrorData record{GRID_OK, bytes != 0 ? detail.data() : nullptr};
    grid.get_error_data(data, &record);
    return {record.code, std::wstring(UpToTerminator(detail))};
}

} // namespace

void __stdcall GridEvents::OnEvent(uint32_t event, GridEventData* data, void* user) noexcept
{
    GridEvents& self = *static_cast<GridEvents*>(user);
    switch (event)
    {
    case GRID_EVENT_ENGINE_FAILED_1:
    case GRID_EVENT_ENGINE_FAILED_2:
    case GRID_EVENT_ENGINE_FAILED_3:
        Job().Log(L"GridEngine Initialize Error (%d)", event);
        return self.Fail(ErrorResult::GridInitialize, event);
    default:
        if (data)
            self.OnJobEvent(event, data);
    }
}

void GridEvents::OnJobEvent(uint32_t event, GridEventData* data)
{
    const GridWrapper::EntryPoints& grid = GridWrapper::GetInstance().Api();
    switch (event)
    {
    case GRID_EVENT_JOB_INITIALIZED:
        return Job().SetTotalBytes(Fetch(grid.get_initialize_data, data).total_bytes);
    case GRID_EVENT_PROGRESS:
        return Job().SetDoneBytes(Fetch(grid.get_progress_data, data).done_bytes);
    case GRID_EVENT_FILE_COMPLETE:
        Fetch(grid.get_file_complete_data, data);
        return;
    case GRID_EVENT_JOB_COMPLETE:
        Fetch(grid.get_job_complete_data, data);
        return ended_.Set();
    case GRID_EVENT_ERROR:
        return OnError(data);
    }
}

void GridEvents::OnError(GridEventData* data)
{
    const auto [code, detail] = FetchError(data);
    switch (code)
    {
    case GRID_NETWORK_LOST:
        OnNetworkLost();
        return Job().Log(L"GridDown Error(%d) : Network recovery waiting", code);
    case GRID_NETWORK_BACK:
        OnNetworkBack();
        return Job().Log(L"GridDown Error(%d) : Network recovered. Grid download continue", code);
    case GRID_PEERS_FAILED:
        Job().Log(L"Grid Download Fail(%d) : %s", code, detail);
        return Job().Log(L"Only download from the server");
    default:
        Job().Log(L"GridDown Error(%d) : %s", code, detail);
        return Fail(ErrorResult::GridFailed, code == GRID_DISK_FULL ? ERROR_DISK_FULL : code);
    }
}

void GridEvents::OnNetworkLost()
{
    const std::scoped_lock lock(network_lock_);
    if (!std::exchange(recovered_early_, false) && !recovery_deadline_)
        recovery_deadline_ = Clock::now() + kRecoveryTime;
    network_changed_.Set();
}

void GridEvents::OnNetworkBack()
{
    const std::scoped_lock lock(network_lock_);
    recovered_early_ = !recovery_deadline_;
    recovery_deadline_.reset();
    network_changed_.Set();
}

Milliseconds GridEvents::TimeLeftToRecover() const
{
    const std::scoped_lock lock(network_lock_);
    if (!recovery_deadline_)
        return kForever;
    return std::max(0ms, std::chrono::ceil<Milliseconds>(*recovery_deadline_ - Clock::now()));
}

bool GridEvents::WaitForEnd()
{
    // A paused engine sends no events, so the cancel is waited for here and not looked for in the callback.
    while (!ended_.IsSet() && !Job().IsCancelled())
    {
        if (const Milliseconds left = TimeLeftToRecover(); left > 0ms)
        {
            WaitForAny({ended_.Handle(), Job().CancelEvent(), network_changed_.Handle()}, left);
            continue;
        }
        Job().Log(L"GridDown Error(%d) : Network recovery failure", uint32_t{GRID_NETWORK_LOST});
        Fail(ErrorResult::GridFailed, GRID_NETWORK_LOST);
    }
    return !failed_ && !Job().IsCancelled();
}

void GridEvents::Fail(ErrorResult code, uint32_t sub_code)
{
    Job().Fail(code, sub_code);
    failed_ = true;
    ended_.Set();
}

} // namespace qel

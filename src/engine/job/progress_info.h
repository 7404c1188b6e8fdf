#pragma once

#include "foundation/base/tick_counter.h"
#include "foundation/log/progress_report.h"
#include "qel/installer_engine.h"

#include <string>

namespace qel {

/// The statistics of one download or install run.
struct ProgressInfo
{
    ProgressInfo() = default;
    explicit ProgressInfo(const EngineStatus& status);

    /// Starts the clock, and notes both ends of a download from `base_url`.
    void Begin(const std::wstring& base_url);

    /// Stops the clock and works out the speed. A run lasts at least a second.
    void End(DownloadEndState state, uint64_t bytes_moved);

    /// Sets `adapter_type` from the adapter that has `client_ip`, if there is one and it is of a known kind.
    void DetectAdapterType();

    ProgressReport MakeReport() const;

    /// Local times.
    SYSTEMTIME start_time{};
    SYSTEMTIME end_time{};

    uint64_t duration_seconds = 0;
    uint64_t total_bytes = 0;

    /// In bytes a second.
    uint64_t average_speed = 0;

    std::wstring server_host_name;
    std::wstring client_ip;
    std::wstring server_ip;
    DownloadEndState end_state = DownloadEndState::NotSet;
    AdapterType adapter_type = AdapterType::Unknown;
    CTickCounter ticks;
};

} // namespace qel

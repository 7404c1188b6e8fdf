#pragma once

#include <cstdint>
#include <string>

namespace qel {

enum class DownloadEndState : uint32_t
{
    NotSet = 0,
    Succeeded = 1,
    Failed = 2,
};

enum class AdapterType : uint32_t
{
    Unknown = 0,
    Wired = 1,
    Wireless = 2,
};

/// The statistics of one download run, as they are reported.
struct ProgressReport
{
    std::wstring start_time; ///< Local time: "2026-07-05 09:03:07".
    std::wstring end_time;
    uint64_t duration_seconds = 0;
    uint64_t total_bytes = 0;
    uint64_t average_speed = 0; ///< In bytes a second.
    std::wstring server_host_name;
    std::wstring client_ip;
    std::wstring server_ip;
    DownloadEndState end_state = DownloadEndState::NotSet;
    AdapterType adapter_type = AdapterType::Unknown;
};

} // namespace qel

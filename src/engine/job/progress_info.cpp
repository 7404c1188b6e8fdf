#include "engine/job/progress_info.h"

#include "engine/job/connections.h"
#include "foundation/net/addresses.h"
#include "foundation/net/url.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"

#include <algorithm>

namespace qel {
namespace {

template <size_t kLength>
std::wstring FieldText(const wchar_t (&field)[kLength])
{
    return std::wstring(UpToTerminator({field, kLength}));
}

std::wstring ToReportText(const SYSTEMTIME& time)
{
    return Format(L"%u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                  time.wSecond);
}

} // namespace

ProgressInfo::ProgressInfo(const EngineStatus& status)
    : start_time(status.start_time), end_time(status.end_time), duration_seconds(status.duration_seconds),
      total_bytes(status.total_bytes), average_speed(status.average_speed),
      server_host_name(FieldText(status.server_host_name)), client_ip(FieldText(status.client_ip)),
      server_ip(FieldText(status.server_ip)), end_state(DownloadEndState{status.end_state}),
      adapter_type(AdapterType{status.adapter_type})
{
}

void ProgressInfo::Begin(const std::wstring& base_url)
{
    *this = {};
    if (const std::optional<Url> url = ParseUrl(base_url))
        server_host_name = url->host;
    client_ip = ResolveHostAddress(L"localhost");
    server_ip = ResolveHostAddress(base_url);
    DetectAdapterType();

    GetLocalTime(&start_time);
    ticks.Restart();
}

void ProgressInfo::End(DownloadEndState state, uint64_t bytes_moved)
{
    GetLocalTime(&end_time);
    // A run shorter than a second counts as one, so that the average speed is always a number.
    duration_seconds = std::max<uint64_t>(ticks.Elapsed() / 1s, 1);
    end_state = state;
    total_bytes = bytes_moved;
    average_speed = total_bytes / duration_seconds;
}

void ProgressInfo::DetectAdapterType()
{
    if (const AdapterType type = GetAdapterType(client_ip); type != AdapterType::Unknown)
        adapter_type = type;
}

ProgressReport ProgressInfo::MakeReport() const
{
    return {
        .start_time = ToReportText(start_time),
        .end_time = ToReportText(end_time),
        .duration_seconds = duration_seconds,
        .total_bytes = total_bytes,
        .average_speed = average_speed,
        .server_host_name = server_host_name,
        .client_ip = client_ip,
        .server_ip = server_ip,
        .end_state = end_state,
        .adapter_type = adapter_type,
    };
}

} // namespace qel

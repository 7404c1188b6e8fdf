#pragma once

// What the machine's IP tables tell about a download, for its log lines and its statistics.

#include "foundation/log/progress_report.h"

#include <vector>

namespace qel {

struct ConnectionInfo
{
    /// As in "203.0.113.7:80 ESTABLISHED".
    std::wstring Text() const;

    /// The first octet is the lowest byte.
    uint32_t remote_address = 0;

    uint16_t remote_port = 0;
    uint32_t state = 0;
};

/// This process's IPv4 connections to port 80.
std::vector<ConnectionInfo> ListHttpConnections();

/// The kind of the adapter that has the dotted IPv4 `address`.
AdapterType GetAdapterType(const std::wstring& address);

} // namespace qel

#pragma once

#include <cstdint>
#include <string>

namespace qel {

enum class ServerKind : uint32_t
{
    LoginServer = 1,
    SessionServer = 2,
    StatServer = 3,
    ChannelServer = 6,
    AuthServer = 16, ///< The single-sign-on server.
    NoteServer = 255,
};

/// One server of the login protocol. The default value stands for "none".
struct ServerInfoEntry
{
    static constexpr size_t kMaxHostLength = 31;

    ServerInfoEntry() = default;

    /// Keeps the first `kMaxHostLength` characters of `host`.
    ServerInfoEntry(uint32_t id, ServerKind kind, std::wstring_view host, uint16_t port)
        : id(id), kind(kind), host(host.substr(0, kMaxHostLength)), port(port)
    {
    }

    bool HasAddress() const { return !host.empty() && port != 0; }
    bool operator==(const ServerInfoEntry&) const = default;

    uint32_t id = 0;
    ServerKind kind{};
    std::wstring host;
    uint16_t port = 0;
};

} // namespace qel

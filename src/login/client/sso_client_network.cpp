// The login client's network thread: it connects, sends, and takes the network's events.

#include "login/client/sso_client.h"

#include "foundation/process/launch_token.h"
#include "login/serverinfo/server_info_manager.h"

#include <algorithm>

namespace qel::SSOClientLib {

using enum RequestStatus;

namespace {

constexpr Milliseconds kPassInterval = 50ms;
constexpr std::wstring_view kHandler = L"NetworkEventHandler";

ServerInfoEntry FindServer(const Request& request)
{
    CZQServerInfoManager& servers = CZQServerInfoManager::GetInstance();
    if (!request.login_id.empty())
        return servers.GetServerInfoByText(ServerKind::AuthServer, request.login_id);
    if (request.passport.empty())
        return {};
    return servers.GetServerInfo(ServerKind::AuthServer, ParsePassport(request.passport).value_or(Passport{}).code);
}

} // namespace

void SSOClientImpl::NetworkEventHandler()
{
    Trace(kHandler);
    while (!thread_end_event_.IsSet())
    {
        ConnectNewRequests();
        ServeQueue();
        // After an event the next pass comes at once; only an idle client waits out the interval.
        if (const std::optional<NetworkEvent> event = registry_.GetEvent(*this))
            OnNetworkEvent(*event);
        else
            WaitForAny({thread_end_event_.Handle(), queue_changed_event_.Handle(), registry_.NotifyEvent()},
                       kPassInterval);
    }
    Trace(kHandler, L"End.");
}

void SSOClientImpl::ConnectNewRequests()
{
    std::unique_lock guard(lock_);
    for (const RequestPtr& request : std::vector(requests_))
    {
        if (request->status != kRequestNew || thread_end_event_.IsSet())
            continue;

        // A name lookup can take longer than the caller will wait, and it needs the lock to give up.
        guard.unlock();
        std::unique_ptr<CUConnection> connection = Connect(*request);
        guard.lock();

        if (!connection)
        {
            Fail(request, kLogoutConnectionFailed);
            continue;
        }
        if (request->status == kRequestNew)
        {
            Trace(kHandler, L"request=%p,connection=%p", request.get(), connection.get());
            request->connection = connection.get();
            request->status = kRequestConnecting;
        }
        connections_.push_back(std::move(connection));
    }
}

/// A registered connection to the request's server, with its connect under way. Null when it couldn't be started.
std::unique_ptr<CUConnection> SSOClientImpl::Connect(const Request& request)
{
    const ServerInfoEntry server = FindServer(request);
    Trace(L"Connect", L"sso address=%s", server.host);
    if (!server.HasAddress())
    {
        Trace(L"Connect", L"empty address!");
        return nullptr;
    }

    // Registered first, so that even the earliest event finds its owner.
    auto connection = std::make_unique<CUConnection>();
    registry_.RegisterConnection(*connection, *this);
    if (connection->SetAddress(server.host, server.port, &thread_end_event_) && connection->Connect())
    {
        Note(L"connect.(%d,%d)", Site::Connect);
        Trace(L"Connect", L"succeeded to connect,request=%p,connection=%p,ip=%s,port=%d", &request, connection.get(),
              server.host, server.port);
        return connection;
    }

    const int error = WSAGetLastError();
    Note(L"connect fail.(%d,%d,%u,%d,%d)", Site::ConnectNotStarted, connection->PeerAddress(), connection->LocalPort(),
         error);
    Trace(L"Connect", L"failed to connect,request=%p,ip=%s,port=%d,last error=%d", &request, server.host, server.port,
          error);
    registry_.UnregisterConnection(*connection);
    return nullptr;
}

void SSOClientImpl::ServeQueue()
{
    const std::scoped_lock guard(lock_);
    for (const RequestPtr& request : std::vector(requests_))
    {
        // A caller gives its own request up; those that the client made have nobody else to do it.
        if (!request->awaited && request->age.Elapsed() > reply_wait_.load())
            Fail(request, kLogoutConnectionClosed);
        else if (request->status == kRequestReady)
            SendRequest(request);
    }
    CloseUnusedConnections();
}

void SSOClientImpl::OnNetworkEvent(const NetworkEvent& event)
{
    const std::scoped_lock guard(lock_);
    switch (event.kind)
    {
    case NetworkEventKind::kEventOnConnection:
        return OnConnection(*event.connection, event.error);
    case NetworkEventKind::kEventOnRecvPacket:
        return OnRecvPacket(*event.connection);
    case NetworkEventKind::kEventOnClose:
        return OnClose(*event.connection, event.error);
    default:
        return Trace(kHandler, L"connection=%p,Unhandled network event!", event.connection);
    }
}

void SSOClientImpl::SendRequest(const RequestPtr& request)
{
    const std::unique_ptr<CUPacket> packet = request->MakePacket();
    if (!packet)
        Trace(L"SendRequest", L"invalid request,request type=%d", request->type);

    if (packet && SendPacket(*packet, *request))
        request->status = kRequestSent;
    else
        Fail(request, kLogoutConnectionClosed);
}

bool SSOClientImpl::SendPacket(CUPacket& packet, const Request& request)
{
    if (!request.connection)
    {
        Note(L"connection null.(%d,%d)", Site::ConnectionMissing);
        Trace(L"SendPacket", L"null connection,request=%p,packet code=%d", &request, packet.Code());
        return false;
    }

    const bool queued = request.connection->Send(packet);
    Note(L"sent.(%d,%d,%d)", Site::Sent, queued ? 0 : WSAENOTCONN);
    Trace(L"SendPacket", L"request=%p,connection=%p,packet code=%d", &request, request.connection, packet.Code());
    return queued;
}

void SSOClientImpl::OnConnection(CUConnection& connection, int error)
{
    connection.CompleteConnect(error);
    Trace(kHandler, L"connection=%p,kEventOnConnection,error code=%d", &connection, error);

    for (const RequestPtr& request : RequestsOn(connection))
    {
        if (error != 0)
        {
            Note(L"connect failed.(%d,%d,%d)", Site::ConnectFailed, error);
            Fail(request, kLogoutConnectionFailed);
        }
        else if (request->status == kRequestConnecting)
        {
            Note(L"send.(%d,%d)", Site::Send);
            SendRequest(request);
        }
    }
}

void SSOClientImpl::OnRecvPacket(CUConnection& connection)
{
    Trace(kHandler, L"connection=%p,kEventOnRecvPacket", &connection);
    const CUPacket* packet = connection.PeekReceived();
    if (!packet)
        return Note(L"packet null.(%d,%d,%d)", Site::PacketMissing, 0);

    OnPacket(connection, *packet);
    connection.PopReceived();
}

void SSOClientImpl::OnClose(const CUConnection& connection, int error)
{
    Trace(kHandler, L"connection=%p,kEventOnClose", &connection);
    for (const RequestPtr& request : RequestsOn(connection))
    {
        Note(L"disconnected.(%d,%d,%d)", Site::Disconnected, error);
        Fail(request, kLogoutConnectionClosed);
    }
}

/// No connection serves a later request, so each goes with the last one that travelled on it.
void SSOClientImpl::CloseUnusedConnections()
{
    std::erase_if(connections_, [this](const std::unique_ptr<CUConnection>& connection) {
        if (std::ranges::count(requests_, connection.get(), &Request::connection) != 0)
            return false;

        registry_.UnregisterConnection(*connection);
        return true;
    });
}

} // namespace qel::SSOClientLib

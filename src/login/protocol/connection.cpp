#include "login/protocol/connection.h"

#include "foundation/net/winsock.h"
#include "login/protocol/connection_manager.h"
#include "login/protocol/frame.h"
#include "login/protocol/network_func.h"

namespace qel {

using enum ConnectionState;

namespace {

constexpr long kWhileConnecting = FD_CONNECT | FD_CLOSE;
constexpr long kWhileConnected = FD_READ | FD_WRITE | FD_CLOSE;

sockaddr* AsAddress(sockaddr_in& address)
{
    return reinterpret_cast<sockaddr*>(&address);
}

/// The error that came with a notification. Empty when that notification didn't come.
std::optional<int> Notified(const WSANETWORKEVENTS& events, int bit)
{
    if (events.lNetworkEvents & (1L << bit))
        return events.iErrorCode[bit];
    return std::nullopt;
}

} // namespace

CUConnection::CUConnection(const ConnectionOptions& options) : options_(options), receive_buffer_(kMaxFrameSize)
{
    StartWinsock(); // After a failure, the socket calls fail in their turn.
}

CUConnection::~CUConnection()
{
    CloseSocket();
}

bool CUConnection::SetAddress(std::wstring_view host, uint16_t port, const Event* cancel)
{
    const std::optional<in_addr> address = CNetworkFunc::Resolve(host, cancel);
    if (!address)
        return false;

    peer_ = {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = *address, .sin_zero = {}};
    return true;
}

bool CUConnection::Connect()
{
    if (!Open(kWhileConnecting))
        return false;

    const bool at_once = connect(socket_.Get(), AsAddress(peer_), sizeof peer_) == 0;
    if (!at_once && WSAGetLastError() != WSAEWOULDBLOCK)
    {
        socket_.Reset();
        return false;
    }

    state_ = kStateConnecting;
    if (at_once)
        CompleteConnect(0);
    if (!JoinSocketThread())
        return false;

    if (at_once && !options_.polled)
        CUConnectionManager::GetInstance().PostEvent({this, NetworkEventKind::kEventOnConnection, 0});
    return true;
}

void CUConnection::CompleteConnect(int error)
{
    const std::scoped_lock guard(lock_);
    if (state_ != kStateConnecting)
        return;

    state_ = error == 0 && Select(kWhileConnected) ? kStateConnected : kStateClosing;
}

bool CUConnection::Listen()
{
    if (!Open(FD_ACCEPT))
        return false;

    if (bind(socket_.Get(), AsAddress(peer_), sizeof peer_) != 0 || listen(socket_.Get(), SOMAXCONN) != 0)
    {
        socket_.Reset();
        return false;
    }

    state_ = kStateListening;
    return JoinSocketThread();
}

std::unique_ptr<CUConnection> CUConnection::Accept()
{
    if (State() != kStateListening)
        return nullptr;

    auto accepted = std::make_unique<CUConnection>(options_);
    int address_size = sizeof accepted->peer_;
    accepted->socket_.Reset(accept(socket_.Get(), AsAddress(accepted->peer_), &address_size));
    if (!accepted->socket_ || !accepted->Select(kWhileConnected))
        return nullptr;

    accepted->state_ = kStateConnected;
    if (!accepted->JoinSocketThread())
        return nullptr;
    return accepted;
}

bool CUConnection::Send(CUPacket& packet)
{
    if (!Enqueue(packet))
        return false;

    // Whoever serves the socket flushes after every wake, with or without news from the network.
    socket_event_->Set();
    if (!options_.polled)
        return true;

    while (const std::optional<SocketActivity> activity = Poll())
    {
        if (activity->sent_everything)
            return true;
    }
    return State() != kStateIdle;
}

CUPacket* CUConnection::PeekReceived()
{
    while (options_.polled && !OldestReceived() && Poll())
        continue;
    return OldestReceived();
}

bool CUConnection::PopReceived()
{
    const std::scoped_lock guard(lock_);
    if (receive_queue_.empty())
        return false;

    receive_queue_.pop_front();
    return true;
}

void CUConnection::CloseSocket()
{
    CUConnectionManager::GetInstance().RemoveConnection(*this);

    const std::scoped_lock guard(lock_);
    socket_.Reset();
    state_ = kStateIdle;
    unreported_close_.reset();
    send_queue_.clear();
    bytes_written_ = 0;
    bytes_received_ = 0;
}

ConnectionState CUConnection::State() const
{
    const std::scoped_lock guard(lock_);
    return state_;
}

uint16_t CUConnection::LocalPort() const
{
    sockaddr_in local{};
    int size = sizeof local;
    return getsockname(socket_.Get(), AsAddress(local), &size) == 0 ? ntohs(local.sin_port) : 0;
}

SocketActivity CUConnection::Serve()
{
    const std::scoped_lock guard(lock_);

    WSANETWORKEVENTS events{};
    if (WSAEnumNetworkEvents(socket_.Get(), socket_event_->Handle(), &events) != 0)
    {
        Fail(WSAGetLastError());
        socket_event_->Reset();
    }

    SocketActivity activity;
    activity.accept_error = Notified(events, FD_ACCEPT_BIT);
    activity.connect_error = Notified(events, FD_CONNECT_BIT);

    // A close can be announced while the peer's last frames are still unread.
    const std::optional<int> closed = Notified(events, FD_CLOSE_BIT);
    if (closed || Notified(events, FD_READ_BIT))
        activity.packets_received = ReceiveAll();

    for (const int bit : {FD_READ_BIT, FD_WRITE_BIT})
    {
        if (const int error = Notified(events, bit).value_or(0))
            Fail(error);
    }

    if (state_ == kStateConnected)
        activity.sent_everything = FlushSend() == Transfer::Done;
    if (closed)
        Fail(*closed);

    // A closing connection sends nothing more, even what is still queued: its owner drops it at the close event.
    activity.close_error = std::exchange(unreported_close_, std::nullopt);
    if (activity.close_error)
        shutdown(socket_.Get(), SD_SEND);
    return activity;
}

bool CUConnection::Open(long notifications)
{
    if (socket_ || PeerAddress() == INADDR_ANY)
    {
        WSASetLastError(socket_ ? WSAEALREADY : WSAEADDRNOTAVAIL);
        return false;
    }

    socket_.Reset(socket(AF_INET, options_.datagram ? SOCK_DGRAM : SOCK_STREAM, 0));
    if (socket_ && !Select(notifications))
        socket_.Reset();
    return static_cast<bool>(socket_);
}

bool CUConnection::Select(long notifications)
{
    return WSAEventSelect(socket_.Get(), socket_event_->Handle(), notifications) == 0;
}

bool CUConnection::JoinSocketThread()
{
    if (options_.polled || CUConnectionManager::GetInstance().AddConnection(*this))
        return true;

    CloseSocket();
    return false;
}

bool CUConnection::Enqueue(CUPacket& packet)
{
    const std::scoped_lock guard(lock_);
    if ((state_ != kStateConnecting && state_ != kStateConnected) || send_queue_.size() >= kMaxQueuedPackets)
        return false;

    SharedFrame frame = packet.Build();
    if (!frame)
        return false;

    send_queue_.push_back(std::move(frame));
    return true;
}

CUPacket* CUConnection::OldestReceived()
{
    const std::scoped_lock guard(lock_);
    return receive_queue_.empty() ? nullptr : receive_queue_.front().get();
}

/// Waits for the socket and serves it once. Empty when the time ran out or the connection is gone.
std::optional<SocketActivity> CUConnection::Poll()
{
    if (State() == kStateIdle || !socket_event_->Wait(options_.poll_timeout))
        return std::nullopt;

    const SocketActivity activity = Serve();
    if (activity.connect_error)
        CompleteConnect(*activity.connect_error);
    if (State() == kStateClosing)
        CloseSocket();
    return activity;
}

size_t CUConnection::ReceiveAll()
{
    size_t count = 0;
    while (state_ == kStateConnected && (options_.datagram ? ReceiveDatagram() : Receive()) == Transfer::Done)
        ++count;
    return count;
}

CUConnection::Transfer CUConnection::Receive()
{
    // Asking only for what this frame lacks leaves the next one with the socket.
    const auto received = [this] { return ByteView(receive_buffer_).first(bytes_received_); };
    while (const size_t missing = ExpectedFrameSize(received()) - bytes_received_)
    {
        auto* const end = reinterpret_cast<char*>(receive_buffer_.data() + bytes_received_);
        const int size = recv(socket_.Get(), end, static_cast<int>(missing), 0);
        if (size == SOCKET_ERROR)
            return OnSocketError();
        if (size == 0)
            return Fail(0);
        bytes_received_ += size;
    }

    const ByteView frame = received();
    bytes_received_ = 0;
    return Deliver(frame, {});
}

CUConnection::Transfer CUConnection::ReceiveDatagram()
{
    sockaddr_in sender{};
    int sender_size = sizeof sender;
    const int size = recvfrom(socket_.Get(), reinterpret_cast<char*>(receive_buffer_.data()),
                              static_cast<int>(receive_buffer_.size()), 0, AsAddress(sender), &sender_size);
    if (size == SOCKET_ERROR)
        return OnSocketError();
    if (size == 0)
        return Fail(0);

    // What isn't one frame is dropped; Winsock announces the next datagram anew.
    const ByteView datagram = ByteView(receive_buffer_).first(size);
    if (datagram.size() != ExpectedFrameSize(datagram))
        return Transfer::WouldBlock;
    return Deliver(datagram, {sender.sin_addr.s_addr, ntohs(sender.sin_port)});
}

CUConnection::Transfer CUConnection::Deliver(ByteView frame, PacketSource source)
{
    if (receive_queue_.size() >= kMaxQueuedPackets)
        return Fail(WSAENOBUFS);

    std::unique_ptr<CUPacket> packet = DecodeFrame(frame);
    if (!packet)
        return Fail(WSAECONNABORTED);

    packet->source = source;
    receive_queue_.push_back(std::move(packet));
    return Transfer::Done;
}

CUConnection::Transfer CUConnection::FlushSend()
{
    while (!send_queue_.empty())
    {
        const std::string_view rest = AsText(*send_queue_.front()).substr(bytes_written_);
        const int size = send(socket_.Get(), rest.data(), static_cast<int>(rest.size()), 0);
        if (size == SOCKET_ERROR)
            return OnSocketError();

        bytes_written_ += size;
        if (bytes_written_ == send_queue_.front()->size())
        {
            send_queue_.pop_front();
            bytes_written_ = 0;
        }
    }
    return Transfer::Done;
}

CUConnection::Transfer CUConnection::OnSocketError()
{
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK ? Transfer::WouldBlock : Fail(error);
}

CUConnection::Transfer CUConnection::Fail(int error)
{
    if (std::exchange(state_, kStateClosing) != kStateClosing)
        unreported_close_ = error;
    return Transfer::Failed;
}

} // namespace qel

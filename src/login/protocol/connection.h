#pragma once

#include "foundation/base/event.h"
#include "foundation/base/lock.h"
#include "login/protocol/packet.h"

#include <deque>

namespace qel {

enum class ConnectionState
{
    kStateIdle,
    kStateConnecting,
    kStateConnected,
    kStateClosing, ///< An error or a close was seen; the owner tears the connection down.
    kStateListening,
};

struct ConnectionOptions
{
    /// One frame for each datagram, in place of a stream.
    bool datagram = false;

    /// No socket thread and no network events: `Send` and `PeekReceived` drive the socket themselves.
    bool polled = false;
    Milliseconds poll_timeout = 10s;

    /// Names the manager's queue for this connection's events. Null for the default queue.
    HANDLE notification_event = nullptr;
};

/// What one look at a socket found. Errors are Winsock's, 0 for none.
struct SocketActivity
{
    size_t packets_received = 0;
    bool sent_everything = false;
    std::optional<int> accept_error;
    std::optional<int> connect_error;
    std::optional<int> close_error; ///< Reported once.
};

/// One socket of the login protocol, with its queues. One thread owns it; a socket thread of the manager serves it.
class CUConnection
{
public:
    /// The most packets that either queue holds. A peer that sends faster than the owner reads is cut off.
    static constexpr size_t kMaxQueuedPackets = 256;

    explicit CUConnection(const ConnectionOptions& options = {});
    ~CUConnection();

    /// Takes a dotted address, or looks a name up and picks one of its addresses. `cancel` spares the retries.
    bool SetAddress(std::wstring_view host, uint16_t port, const Event* cancel = nullptr);

    /// True when the connect is under way or done; its outcome always arrives as `kEventOnConnection`.
    /// False with the last error set.
    bool Connect();

    /// The owner's answer to `kEventOnConnection`, before its first `Send`.
    void CompleteConnect(int error);

    /// Waits for peers on the address that was set; they are announced by `kEventOnAccept`.
    bool Listen();

    /// The next waiting peer, already connected. Null when there is none.
    std::unique_ptr<CUConnection> Accept();

    /// Queues the packet's frame. False when the connection is closing, the queue full or the packet too long.
    bool Send(CUPacket& packet);

    /// The oldest received packet, valid until `PopReceived`; null when there is none.
    /// Packets that came before a close stay readable.
    CUPacket* PeekReceived();

    /// Drops the oldest received packet. False when there was none.
    bool PopReceived();

    /// Leaves the socket thread, takes the pending events along and closes the socket.
    void CloseSocket();

    ConnectionState State() const;
    uint32_t PeerAddress() const { return peer_.sin_addr.s_addr; }

    /// 0 while the socket isn't bound.
    uint16_t LocalPort() const;

    // For the manager and its socket threads.

    HANDLE NotificationEvent() const { return options_.notification_event; }

    /// Shared, so that a thread which still waits on it may outlast the connection.
    const std::shared_ptr<const Event>& SocketEvent() const { return socket_event_; }

    /// Reads and writes what the socket allows without blocking.
    SocketActivity Serve();

private:
    enum class Transfer
    {
        Done,
        WouldBlock,
        Failed,
    };

    bool Open(long notifications);
    bool Select(long notifications);
    bool JoinSocketThread();
    bool Enqueue(CUPacket& packet);
    CUPacket* OldestReceived();
    std::optional<SocketActivity> Poll();

    // These run under `lock_`.
    size_t ReceiveAll();
    Transfer Receive();
    Transfer ReceiveDatagram();
    Transfer Deliver(ByteView frame, PacketSource source);
    Transfer FlushSend();
    Transfer OnSocketError();
    Transfer Fail(int error);

    const ConnectionOptions options_;
    const std::shared_ptr<const Event> socket_event_ = std::make_shared<const Event>();
    sockaddr_in peer_{};

    mutable Mutex lock_;
    UniqueSocket socket_;
    ConnectionState state_ = ConnectionState::kStateIdle;
    std::optional<int> unreported_close_;
    std::deque<SharedFrame> send_queue_;
    size_t bytes_written_ = 0; ///< Of the oldest frame in the send queue.
    std::deque<std::unique_ptr<CUPacket>> receive_queue_;
    Bytes receive_buffer_;
    size_t bytes_received_ = 0;
};

} // namespace qel

#include "login/protocol/connection.h"

#include "login/client/connection_registry.h"
#include "login/client/sso_client.h"
#include "login/login_rig.h"
#include "login/protocol/packets.h"
#include "support/wait.h"

namespace qel::test {
namespace {

using enum ConnectionState;
using enum NetworkEventKind;

constexpr const wchar_t* kLoopback = L"127.0.0.1";

/// A plain socket on a free port of loopback.
struct RawSocket
{
    explicit RawSocket(int type)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket.Reset(::socket(AF_INET, type, 0));

        sockaddr_in address{.sin_family = AF_INET};
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        EXPECT_EQ(bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), size), 0);
        getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }

    UniqueSocket socket;
    uint16_t port = 0;
};

class Connection : public testing::Test
{
protected:
    std::unique_ptr<CUConnection> Start(uint16_t port, ConnectionOptions options = {})
    {
        options.notification_event = notification_.Handle();
        auto connection = std::make_unique<CUConnection>(options);
        EXPECT_TRUE(connection->SetAddress(kLoopback, port) && connection->Connect());
        return connection;
    }

    std::unique_ptr<CUConnection> Open(uint16_t port, ConnectionOptions options = {})
    {
        std::unique_ptr<CUConnection> connection = Start(port, options);
        EXPECT_EQ(NextEvent(), (NetworkEvent{connection.get(), kEventOnConnection, 0}));
        connection->CompleteConnect(0);
        return connection;
    }

    NetworkEvent NextEvent()
    {
        std::optional<NetworkEvent> event;
        while (!event && notification_.Wait(kPatience))
            event = manager_.GetEvent(notification_.Handle());
        return event.value();
    }

    static std::wstring TakeToken(CUConnection& connection)
    {
        const auto* reply = dynamic_cast<CUGameTokenExReplyPacket*>(connection.PeekReceived());
        const std::wstring token = reply ? reply->answer.token.Get() : L"(no reply)";
        connection.PopReceived();
        return token;
    }

    CUConnectionManager& manager_ = CUConnectionManager::GetInstance();
    const Event notification_{Event::Kind::AutoReset};
    CUGameTokenExPacket request_;
};

TEST_F(Connection, SeventyShareTwoThreadsAndAllGetTheirReplies)
{
    const uint16_t port = LoginPort();
    const size_t threads_before = CountThreads();

    std::vector<std::unique_ptr<CUConnection>> connections;
    while (connections.size() < 70)
    {
        connections.push_back(Open(port));
        ASSERT_EQ(CountThreads() - threads_before, connections.size() <= 63 ? 1u : 2u);
    }

    for (const auto& connection : connections)
        ASSERT_TRUE(connection->Send(request_));
    for (size_t i = 0; i < connections.size(); ++i)
        ASSERT_EQ(NextEvent().kind, kEventOnRecvPacket);
    for (const auto& connection : connections)
        EXPECT_EQ(TakeToken(*connection), kGameToken);

    // A place that comes free in the first group is used again, which leaves the second idle.
    connections.resize(62);
    connections.push_back(Open(port));
    manager_.StopIdleThreads();
    EXPECT_TRUE(WaitUntil([&] { return CountThreads() == threads_before + 1; }));
}

TEST_F(Connection, FramesThatArriveTogetherBeforeACloseStayReadable)
{
    const std::string frames = ServerFrame(68, {{L"token", L"one"}}) + ServerFrame(68, {{L"token", L"two"}});
    ScriptLogin({{L"raw", sandbox::Blob(frames)}, {L"then", L"close"}});
    const auto connection = Open(LoginPort());
    connection->Send(request_);

    for (const NetworkEventKind kind : {kEventOnRecvPacket, kEventOnRecvPacket, kEventOnClose})
        EXPECT_EQ(NextEvent().kind, kind);
    EXPECT_EQ(TakeToken(*connection), L"one");
    EXPECT_EQ(TakeToken(*connection), L"two");
    EXPECT_FALSE(connection->PopReceived());
    EXPECT_FALSE(connection->Send(request_));
}

TEST_F(Connection, FloodIsCutOff)
{
    std::string flood;
    for (size_t i = 0; i < 2 * CUConnection::kMaxQueuedPackets; ++i)
        flood.append("\0\0\0\x37", 4);
    ScriptLogin({{L"raw", sandbox::Blob(flood)}});
    const auto connection = Open(LoginPort());
    connection->Send(request_);

    for (size_t i = 0; i < CUConnection::kMaxQueuedPackets; ++i)
        ASSERT_EQ(NextEvent().kind, kEventOnRecvPacket);
    EXPECT_EQ(NextEvent(), (NetworkEvent{connection.get(), kEventOnClose, WSAENOBUFS}));
}

TEST_F(Connection, BlockedSendResumesWhereItStopped)
{
    const RawSocket listener(SOCK_STREAM);
    listen(listener.socket.Get(), 1);
    const auto connection = Open(listener.port);
    const UniqueSocket peer(accept(listener.socket.Get(), nullptr, nullptr));

    // The peer reads nothing until the socket's buffers and then the send queue are full.
    CUSecurityLoginCNReplyPacket packet;
    packet.message = std::wstring(4001, L'x');
    size_t queued = 0;
    for (int refusals = 0; refusals < 100; refusals = connection->Send(packet) ? (++queued, 0) : refusals + 1)
        connection->Serve();
    ASSERT_GT(queued, CUConnection::kMaxQueuedPackets);

    const std::string_view frame = AsText(*packet.Build());
    for (std::string received(frame.size(), '\0'); queued > 0; --queued)
    {
        for (size_t filled = 0; filled < received.size();)
        {
            const int count = recv(peer.Get(), received.data() + filled, received.size() - filled, 0);
            ASSERT_GT(count, 0);
            filled += count;
        }
        ASSERT_TRUE(received == frame);
    }
}

TEST_F(Connection, RefusalAndBadAddressesFail)
{
    const RawSocket not_listening(SOCK_STREAM);
    const auto refused = Start(not_listening.port);
    EXPECT_EQ(NextEvent(), (NetworkEvent{refused.get(), kEventOnConnection, WSAECONNREFUSED}));

    CUConnection connection;
    EXPECT_FALSE(connection.SetAddress(L"", 1));
    EXPECT_FALSE(connection.SetAddress(std::wstring(260, L'a'), 1));
    EXPECT_FALSE(connection.Connect());
    EXPECT_TRUE(connection.SetAddress(L"localhost", 1));
    EXPECT_EQ(connection.PeerAddress(), htonl(INADDR_LOOPBACK));
}

TEST_F(Connection, DatagramsConnectAtOnceAndCarryOneFrameEach)
{
    const RawSocket peer(SOCK_DGRAM);
    const auto connection = Open(peer.port, {.datagram = true});
    ASSERT_TRUE(connection->Send(request_));

    char buffer[1024];
    sockaddr from{};
    int from_size = sizeof from;
    const int size = recvfrom(peer.socket.Get(), buffer, sizeof buffer, 0, &from, &from_size);
    EXPECT_EQ(std::string_view(buffer, size), AsText(*request_.Build()));

    const std::string reply = ServerFrame(68, {{L"token", L"sound"}});
    for (const std::string& datagram : {reply + "trailing", reply})
        sendto(peer.socket.Get(), datagram.data(), datagram.size(), 0, &from, from_size);
    ASSERT_EQ(NextEvent().kind, kEventOnRecvPacket);
    EXPECT_EQ(connection->PeekReceived()->source.port, peer.port);
    EXPECT_EQ(TakeToken(*connection), L"sound");
}

TEST_F(Connection, PolledOneNeedsNoThread)
{
    ScriptLogin({{L"then", L"close"}});
    const uint16_t port = LoginPort();
    const size_t threads_before = CountThreads();

    const auto connection = Start(port, {.polled = true, .poll_timeout = kPatience});
    EXPECT_TRUE(connection->Send(request_));
    EXPECT_EQ(TakeToken(*connection), kGameToken);
    EXPECT_EQ(connection->PeekReceived(), nullptr);
    EXPECT_EQ(connection->State(), kStateIdle);
    EXPECT_EQ(CountThreads(), threads_before);
}

TEST_F(Connection, ListenerHandsOutItsPeers)
{
    CUConnection listener({.notification_event = notification_.Handle()});
    ASSERT_TRUE(listener.SetAddress(kLoopback, 0) && listener.Listen());
    const auto caller = Start(listener.LocalPort(), {.polled = true});
    ASSERT_TRUE(caller->Send(request_));

    ASSERT_EQ(NextEvent(), (NetworkEvent{&listener, kEventOnAccept, 0}));
    const std::unique_ptr<CUConnection> accepted = listener.Accept();
    EXPECT_FALSE(listener.Accept());
    ASSERT_EQ(NextEvent(), (NetworkEvent{accepted.get(), kEventOnRecvPacket, 0}));
    EXPECT_EQ(accepted->PeekReceived()->Code(), PacketCode::GameTokenEx);
}

TEST_F(Connection, EventsReachTheirOwnClientAndGoWithTheirConnection)
{
    auto& registry = SSOClientLib::SSOClientConnectionManager::GetInstance();
    const SSOClientLib::SSOClientImpl first, second;
    CUConnection of_first, of_second, leaving, closing, stranger;
    registry.RegisterConnection(of_first, first);
    registry.RegisterConnection(of_first, second);
    for (CUConnection* connection : {&of_second, &leaving, &closing})
        registry.RegisterConnection(*connection, second);

    int number = 0;
    for (CUConnection* connection : {&stranger, &closing, &of_second, &leaving, &of_first, &closing, &of_second})
        manager_.PostEvent({connection, kEventOnClose, number++});
    closing.CloseSocket();
    EXPECT_EQ(registry.GetEvent(first), (NetworkEvent{&of_first, kEventOnClose, 4}));
    EXPECT_FALSE(registry.GetEvent(first));

    registry.UnregisterConnection(leaving);
    EXPECT_EQ(registry.GetEvent(second), (NetworkEvent{&of_second, kEventOnClose, 2}));
    EXPECT_EQ(registry.GetEvent(second), (NetworkEvent{&of_second, kEventOnClose, 6}));
    EXPECT_FALSE(registry.GetEvent(second));
}

} // namespace
} // namespace qel::test

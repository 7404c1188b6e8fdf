#pragma once

#include "foundation/log/log.h"
#include "login/client/connection_registry.h"
#include "login/client/request.h"
#include "login/protocol/connection.h"
#include "login/protocol/packets.h"

#include <atomic>

namespace qel::SSOClientLib {

enum class LoginStatus : uint32_t
{
    kLoginStatusSignedOut = 0,
    kLoginStatusFlagged = 1, ///< The server accepted the sign-in but marked the account; nothing more is done for it.
    kLoginStatusSignedIn = 3,
};

// Why the client signed itself out: one of these, or a code of the server.
constexpr int32_t kLogoutConnectionClosed = 1;
constexpr int32_t kLogoutConnectionFailed = 2;

/// What the client knows of the signed-in player.
struct Session
{
    LoginStatus status = LoginStatus::kLoginStatusSignedOut;
    std::wstring passport;
    uint32_t account_flags = 0;
    uint32_t session_value = 0;
    std::chrono::seconds update_interval{0}; ///< 0: the session needs no updates.
    OldFashionInfo old_fashion_info;
    std::wstring sign_in_text;
};

/// A client of the single-sign-on server. Any thread may queue requests; the client's network thread gives each a
/// connection of its own and never sends one twice, and its session thread keeps a signed-in session alive.
class SSOClientImpl
{
public:
    static constexpr size_t kMaxQueuedRequests = 256;

    explicit SSOClientImpl(BaseLogFile* logger = nullptr) : logger_(logger) {}
    ~SSOClientImpl();

    /// Null silences the client.
    void SetMainLogger(BaseLogFile* logger);

    /// How long a request may take from now on.
    void SetReplyWait(Milliseconds wait) { reply_wait_ = wait; }

    /// Whether a sign-in or session login is complete only once the old-fashion information has come too.
    void SetFetchOldFashionInfo(bool fetch) { fetch_old_fashion_info_ = fetch; }

    /// Starts both threads, once. Gives the event that is set when the client signs itself out; null on failure.
    HANDLE Initialize();

    /// Ends the threads for good, fails what is still queued and closes every connection.
    void Finalize();

    /// Queues a request of any type and waits for its reply, its failure or the end of the reply wait.
    Reply Execute(const RequestPtr& request);

    /// Asks for a game token, by default with the client's own passport, which an issued token then replaces.
    Reply GetGameTokenEx(uint32_t game_code, std::wstring_view machine_id, std::optional<std::wstring> passport);

    /// The two halves of `GetGameTokenEx`. The first gives null when it couldn't queue the request.
    RequestPtr BeginGetGameTokenEx(uint32_t game_code, std::wstring_view machine_id,
                                   std::optional<std::wstring> passport);
    Reply EndGetGameTokenEx(const RequestPtr& request);

    /// Signing out this way forgets the session without telling the server.
    void SetLoginStatus(LoginStatus status);

    Session GetSession() const;
    std::wstring GetPassport() const { return GetSession().passport; }
    int32_t GetLogoutReason() const { return logout_reason_; }

private:
    /// The numbers by which support tells the short log lines apart.
    enum class Site
    {
        NotQueued = 528,
        NoReply = 591,
        Send = 675,
        ConnectFailed = 680,
        PacketMissing = 707,
        Disconnected = 725,
        Connect = 1141,
        ConnectNotStarted = 1152,
        Sent = 1174,
        ConnectionMissing = 1179,
    };

    // The queue. All but the first two run under `lock_`.
    bool BeginRequest(const RequestPtr& request, std::wstring_view operation);
    Reply EndRequest(const RequestPtr& request);
    bool AddRequest(const RequestPtr& request);
    bool TakeRequest(const RequestPtr& request);
    RequestPtr FindRequest(RequestType type, const CUConnection& connection) const;
    std::vector<RequestPtr> RequestsOn(const CUConnection& connection) const;
    void Answer(const RequestPtr& request, int32_t result);
    void Fail(const RequestPtr& request, int32_t reason);

    // The network thread. From `SendRequest` on they run under `lock_`.
    void NetworkEventHandler();
    void ConnectNewRequests();
    std::unique_ptr<CUConnection> Connect(const Request& request);
    void ServeQueue();
    void OnNetworkEvent(const NetworkEvent& event);
    void SendRequest(const RequestPtr& request);
    bool SendPacket(CUPacket& packet, const Request& request);
    void OnConnection(CUConnection& connection, int error);
    void OnRecvPacket(CUConnection& connection);
    void OnClose(const CUConnection& connection, int error);
    void CloseUnusedConnections();

    // Replies and the session, all under `lock_`.
    void OnPacket(CUConnection& connection, const CUPacket& packet);
    void OnSignInReplyPacket(CUConnection& connection, const CUSignInReplyPacket& packet);
    void OnSignOutReplyPacket(CUConnection& connection, const CUSignOutReplyPacket& packet);
    void OnUpdateSessionReplyPacket(CUConnection& connection, const CUUpdateSessionReplyPacket& packet);
    void OnRequestOldFashionInfoReplyPacket(CUConnection& connection, const CURequestOldFashionInfoReplyPacket& packet);
    void OnGameTokenReply2Packet(CUConnection& connection, const CUGameTokenReply2Packet& packet);
    void OnGameTokenExReplyPacket(CUConnection& connection, const CUGameTokenExReplyPacket& packet);
    void OnSessionUpdated(const RequestPtr& request, const CUUpdateSessionReplyPacket& packet);
    void AnswerGameToken(const RequestPtr& request, const GameTokenAnswer& answer, const std::wstring& detail);
    bool AcceptLogin(const RequestPtr& request, int32_t server_code);
    void ContinueLogin(const RequestPtr& request);
    void OnRequestFailed(int32_t reason, const Request& request);
    void ChangeLoginStatus(LoginStatus status);

    // The session thread.
    void UpdateSessionThread();
    Milliseconds UpdateSessionWait() const;
    void QueueSessionUpdate();

    /// A line that names the operation and the client, and goes on with `details`.
    template <typename... Arguments>
    void Trace(std::wstring_view operation, std::wstring_view details = {}, const Arguments&... arguments) const
    {
        if (BaseLogFile* logger = logger_)
        {
            logger->WriteLine(L"SSOClientLib::SSOClientImpl::%s,%p%s%s", operation, this, details.empty() ? L"" : L",",
                              Format(details, arguments...));
        }
    }

    /// A short line, whose format takes the site and the tick count ahead of `arguments`.
    template <typename... Arguments>
    void Note(std::wstring_view format, Site site, const Arguments&... arguments) const
    {
        if (BaseLogFile* logger = logger_)
            logger->WriteLine(format, site, GetTickCount(), arguments...);
    }

    SSOClientConnectionManager& registry_ = SSOClientConnectionManager::GetInstance();
    std::atomic<BaseLogFile*> logger_;
    std::atomic<Milliseconds> reply_wait_{30s};
    std::atomic<bool> fetch_old_fashion_info_ = true;
    std::atomic<int32_t> logout_reason_ = kLogoutConnectionClosed;

    const Event thread_end_event_;
    const Event callback_event_{Event::Kind::AutoReset};
    const Event update_session_event_{Event::Kind::AutoReset};
    const Event queue_changed_event_{Event::Kind::AutoReset};

    // One lock for the queue, the session and the connections: no lock order to keep, and nothing re-enters it.
    mutable Mutex lock_;
    bool running_ = false;
    Session session_;
    uint32_t update_session_failures_ = 0;
    std::vector<RequestPtr> requests_;
    std::vector<std::unique_ptr<CUConnection>> connections_;

    Thread network_thread_;
    Thread update_session_thread_;
};

/// Owns a running client, from `Create` to `Destroy`.
class SSOClient
{
public:
    ~SSOClient() { Destroy(); }

    /// Ends an earlier client and starts a new one. Gives what its `Initialize` gave; null when it couldn't be built.
    HANDLE Create();
    void Destroy();

    /// For the present client and all later ones.
    void SetMainLogger(BaseLogFile* logger);

    /// Null while there is no client.
    SSOClientImpl* Impl() const { return impl_.get(); }

private:
    BaseLogFile* main_logger_ = nullptr;
    std::unique_ptr<SSOClientImpl> impl_;
};

} // namespace qel::SSOClientLib

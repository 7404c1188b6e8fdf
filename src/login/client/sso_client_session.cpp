// What the login client makes of the server's replies, and how it keeps a session alive.

#include "login/client/sso_client.h"

namespace qel::SSOClientLib {

using enum LoginStatus;
using enum RequestType;

namespace {

constexpr uint32_t kAccountFlaggedBit = 0x2;
constexpr uint32_t kMaxUpdateSessionFailures = 3;
constexpr std::wstring_view kPacketDetails = L"packet=%p";

/// A reply that was cut short reads as zeros, and zero means success: believe it only with the passport that is due.
int32_t CredibleResult(uint32_t server_code, const PassportText& passport)
{
    const auto code = static_cast<int32_t>(server_code);
    return IsServerSuccess(code) && passport.Get().empty() ? kResultFailed : code;
}

int32_t ToLogoutReason(int32_t code)
{
    constexpr std::pair<int32_t, int32_t> kReasons[] = {{kLogoutConnectionFailed, kLogoutConnectionFailed},
                                                        {20012, 20015},
                                                        {20014, 20014},
                                                        {20015, 20015},
                                                        {20018, 20018}};
    for (const auto& [known_code, reason] : kReasons)
    {
        if (known_code == code)
            return reason;
    }
    return kLogoutConnectionClosed;
}

template <typename Packet>
void Renew(Session& session, const Packet& packet)
{
    session.passport = packet.passport.Get();
    session.session_value = packet.session_value;
    session.update_interval = std::chrono::seconds(packet.update_interval_seconds);
}

} // namespace

void SSOClientImpl::OnPacket(CUConnection& connection, const CUPacket& packet)
{
    // By class and not by code, so that the early versions of a reply reach its handler too.
    const auto offer = [&]<typename Packet>(void (SSOClientImpl::*handler)(CUConnection&, const Packet&)) {
        if (const auto* reply = dynamic_cast<const Packet*>(&packet))
            (this->*handler)(connection, *reply);
    };

    offer(&SSOClientImpl::OnSignInReplyPacket);
    offer(&SSOClientImpl::OnSignOutReplyPacket);
    offer(&SSOClientImpl::OnUpdateSessionReplyPacket);
    offer(&SSOClientImpl::OnRequestOldFashionInfoReplyPacket);
    offer(&SSOClientImpl::OnGameTokenReply2Packet);
    offer(&SSOClientImpl::OnGameTokenExReplyPacket);
}

void SSOClientImpl::OnSignInReplyPacket(CUConnection& connection, const CUSignInReplyPacket& packet)
{
    Trace(L"OnSignInReplyPacket", kPacketDetails, &packet);
    const RequestPtr request = FindRequest(kRequestSignIn, connection);
    if (!request || !AcceptLogin(request, CredibleResult(packet.result, packet.passport)))
        return;

    Renew(session_, packet);
    session_.account_flags = packet.account_flags;
    session_.sign_in_text = packet.sign_in_text.Get();
    if (!(session_.account_flags & kAccountFlaggedBit))
        return ContinueLogin(request);

    ChangeLoginStatus(kLoginStatusFlagged);
    Answer(request, kResultAccountFlagged);
}

void SSOClientImpl::OnSignOutReplyPacket(CUConnection& connection, const CUSignOutReplyPacket& packet)
{
    Trace(L"OnSignOutReplyPacket", kPacketDetails, &packet);
    if (const RequestPtr request = FindRequest(kRequestSignOut, connection))
        Answer(request, MapServerResult(static_cast<int32_t>(packet.result)));
}

void SSOClientImpl::OnUpdateSessionReplyPacket(CUConnection& connection, const CUUpdateSessionReplyPacket& packet)
{
    Trace(L"OnUpdateSessionReplyPacket", kPacketDetails, &packet);
    if (const RequestPtr update = FindRequest(kRequestUpdateSession, connection))
        return OnSessionUpdated(update, packet);

    const RequestPtr login = FindRequest(kRequestSessionLogin, connection);
    if (!login || !AcceptLogin(login, CredibleResult(packet.result, packet.passport)))
        return;

    Renew(session_, packet);
    ContinueLogin(login);
}

void SSOClientImpl::OnRequestOldFashionInfoReplyPacket(CUConnection& connection,
                                                       const CURequestOldFashionInfoReplyPacket& packet)
{
    Trace(L"OnRequestOldFashionInfoReplyPacket", kPacketDetails, &packet);
    if (!FindRequest(kRequestOldFashionInfo, connection))
        return;

    session_.old_fashion_info = packet.info;
    ChangeLoginStatus(kLoginStatusSignedIn);

    // The login that asked for the information has been waiting on the same connection.
    for (const RequestPtr& request : RequestsOn(connection))
        Answer(request, kResultSuccess);
}

/// No flow asks for the older token, but a request of that type is answered like any other.
void SSOClientImpl::OnGameTokenReply2Packet(CUConnection& connection, const CUGameTokenReply2Packet& packet)
{
    Trace(L"OnGameTokenReply2Packet", kPacketDetails, &packet);
    if (const RequestPtr request = FindRequest(kRequestGameToken, connection))
        AnswerGameToken(request, packet.answer, packet.short_text.Get());
}

void SSOClientImpl::OnGameTokenExReplyPacket(CUConnection& connection, const CUGameTokenExReplyPacket& packet)
{
    Trace(L"OnGameTokenExReplyPacket", kPacketDetails, &packet);
    if (const RequestPtr request = FindRequest(kRequestGameTokenEx, connection))
        AnswerGameToken(request, packet.answer, packet.detail.Get());
}

void SSOClientImpl::OnSessionUpdated(const RequestPtr& request, const CUUpdateSessionReplyPacket& packet)
{
    constexpr std::wstring_view kOperation = L"OnUpdateSessionReplyPacket";
    const int32_t code = CredibleResult(packet.result, packet.passport);
    Answer(request, MapServerResult(code));
    update_session_event_.Set();
    if (session_.status != kLoginStatusSignedIn)
        return;

    if (!IsServerSuccess(code))
    {
        OnRequestFailed(code, *request);
        return Trace(kOperation, L"session update failed! error code=%d", code);
    }

    Renew(session_, packet);
    update_session_failures_ = 0;
    Trace(kOperation, L"session update interval=%u", packet.update_interval_seconds);
}

void SSOClientImpl::AnswerGameToken(const RequestPtr& request, const GameTokenAnswer& answer,
                                    const std::wstring& detail)
{
    // A reply that was cut short reads as zeros; without its token, result 0 is just that.
    const auto result = static_cast<int32_t>(answer.result);
    if (result == kResultSuccess && answer.token.Get().empty())
        return Fail(request, kLogoutConnectionClosed);

    request->reply = {result, answer.token.Get(), answer.value, answer.text.Get(), answer.flags, detail};
    Answer(request, result);
}

/// Ends a sign-in or session login that the server refused, or that found somebody signed in already.
bool SSOClientImpl::AcceptLogin(const RequestPtr& request, int32_t server_code)
{
    const int32_t result = session_.status == kLoginStatusSignedOut ? MapServerResult(server_code) : kResultFailed;
    if (result != kResultSuccess)
        Answer(request, result);
    return result == kResultSuccess;
}

void SSOClientImpl::ContinueLogin(const RequestPtr& request)
{
    if (!fetch_old_fashion_info_)
    {
        ChangeLoginStatus(kLoginStatusSignedIn);
        return Answer(request, kResultSuccess);
    }
    if (FindRequest(kRequestOldFashionInfo, *request->connection))
        return;

    const auto fetch = std::make_shared<Request>(kRequestOldFashionInfo);
    fetch->status = RequestStatus::kRequestReady;
    fetch->connection = request->connection;
    fetch->passport = session_.passport;
    if (!AddRequest(fetch))
        Answer(request, kResultFailed);
}

void SSOClientImpl::OnRequestFailed(int32_t reason, const Request& request)
{
    if (request.type != kRequestUpdateSession || ++update_session_failures_ <= kMaxUpdateSessionFailures)
        return;

    ChangeLoginStatus(kLoginStatusSignedOut);
    logout_reason_ = ToLogoutReason(reason);
    callback_event_.Set();
}

void SSOClientImpl::ChangeLoginStatus(LoginStatus status)
{
    if (status == kLoginStatusSignedOut)
        session_ = {};

    session_.status = status;
    update_session_event_.Set();
    if (status == kLoginStatusSignedIn)
    {
        update_session_failures_ = 0;
        Trace(L"SetLoginStatus", L"passport=***");
    }
}

void SSOClientImpl::UpdateSessionThread()
{
    constexpr std::wstring_view kOperation = L"UpdateSessionThread";
    Trace(kOperation);

    const HANDLE events[] = {thread_end_event_.Handle(), update_session_event_.Handle()};
    Milliseconds wait = kForever;
    for (;;)
    {
        const DWORD outcome = WaitForMultipleObjects(std::size(events), events, FALSE, ToWaitTime(wait));
        if (outcome == WAIT_OBJECT_0 + 1)
        {
            wait = UpdateSessionWait();
            Trace(kOperation, L"update session milliseconds=%u", ToWaitTime(wait));
        }
        else if (outcome == WAIT_TIMEOUT)
        {
            Trace(kOperation, L"update session timeout");
            QueueSessionUpdate();
        }
        else
        {
            Trace(kOperation, L"result of waiting=%d,last error=%d", outcome, GetLastError());
            return Trace(kOperation, L"End.");
        }
    }
}

Milliseconds SSOClientImpl::UpdateSessionWait() const
{
    const std::scoped_lock guard(lock_);
    if (session_.status != kLoginStatusSignedIn || session_.update_interval == 0s)
        return kForever;
    return session_.update_interval;
}

void SSOClientImpl::QueueSessionUpdate()
{
    const std::scoped_lock guard(lock_);
    if (session_.status != kLoginStatusSignedIn || session_.update_interval == 0s)
        return;

    const auto request = std::make_shared<Request>(kRequestUpdateSession);
    request->passport = session_.passport;
    AddRequest(request);
}

} // namespace qel::SSOClientLib

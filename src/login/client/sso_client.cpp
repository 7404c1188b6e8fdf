// What the login client's owner calls, and the request queue.

#include "login/client/sso_client.h"

#include <algorithm>

namespace qel::SSOClientLib {

using enum RequestStatus;

namespace {

constexpr uint8_t kLauncherServiceCode = 2;
constexpr std::wstring_view kGameTokenDetails = L"sc=%u,gc=%u(0x%08x),mid=%s";

} // namespace

HANDLE SSOClient::Create()
{
    Destroy();
    try
    {
        impl_ = std::make_unique<SSOClientImpl>(main_logger_);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
    return impl_->Initialize();
}

void SSOClient::Destroy()
{
    impl_.reset();
}

void SSOClient::SetMainLogger(BaseLogFile* logger)
{
    main_logger_ = logger;
    if (impl_)
        impl_->SetMainLogger(logger);
}

SSOClientImpl::~SSOClientImpl()
{
    if (!thread_end_event_.IsSet())
        Finalize();
}

void SSOClientImpl::SetMainLogger(BaseLogFile* logger)
{
    Trace(L"SetMainLogger");
    logger_ = logger;
}

HANDLE SSOClientImpl::Initialize()
{
    Trace(L"Initialize");
    const std::scoped_lock guard(lock_);
    if (running_)
        return callback_event_.Handle();

    // Both threads take the host's default stack reserve, not a fixed 1 MiB: neither recurses nor keeps large buffers
    // on its stack, so any ordinary reserve will do.
    running_ = !thread_end_event_.IsSet() && network_thread_.Start([this] { NetworkEventHandler(); }) &&
               update_session_thread_.Start([this] { UpdateSessionThread(); });
    if (!running_)
    {
        thread_end_event_.Set();
        Trace(L"Initialize", L"Initialize failed!");
        return nullptr;
    }

    Trace(L"Initialize",
          L"Initialize succeeded,thread end event=%p,callback event=%p,update session event=%p,thread handle=%p,"
          L"update session thread handle=%p",
          thread_end_event_.Handle(), callback_event_.Handle(), update_session_event_.Handle(),
          network_thread_.Handle(), update_session_thread_.Handle());
    return callback_event_.Handle();
}

void SSOClientImpl::Finalize()
{
    Trace(L"Finalize");
    // Joined, never ended by force: a thread killed while it holds a lock would stop the next login. Both see the end
    // event within one pass.
    thread_end_event_.Set();
    network_thread_.Join();
    update_session_thread_.Join();

    const std::scoped_lock guard(lock_);
    running_ = false;
    for (const RequestPtr& request : std::vector(requests_))
        TakeRequest(request);

    CloseUnusedConnections();
    // Socket threads that still serve another client's connections go on.
    CUConnectionManager::GetInstance().StopIdleThreads();
}

Reply SSOClientImpl::Execute(const RequestPtr& request)
{
    return BeginRequest(request, L"Execute") ? EndRequest(request) : request->reply;
}

Reply SSOClientImpl::GetGameTokenEx(uint32_t game_code, std::wstring_view machine_id,
                                    std::optional<std::wstring> passport)
{
    Trace(L"GetGameTokenEx", kGameTokenDetails, kLauncherServiceCode, game_code, game_code, machine_id);
    if (const RequestPtr request = BeginGetGameTokenEx(game_code, machine_id, std::move(passport)))
        return EndGetGameTokenEx(request);

    Note(L"event is null.(%d,%d)", Site::NotQueued);
    return {};
}

RequestPtr SSOClientImpl::BeginGetGameTokenEx(uint32_t game_code, std::wstring_view machine_id,
                                              std::optional<std::wstring> passport)
{
    constexpr std::wstring_view kOperation = L"BeginGetGameTokenEx";
    Trace(kOperation, kGameTokenDetails, kLauncherServiceCode, game_code, game_code, machine_id);

    RequestPtr request;
    try
    {
        request = std::make_shared<Request>(RequestType::kRequestGameTokenEx);
    }
    catch (const std::exception&)
    {
        Trace(kOperation, L"Failed to create event!");
        return nullptr;
    }

    request->service_code = kLauncherServiceCode;
    request->game_code = game_code;
    request->machine_id = machine_id;
    request->passport = passport ? std::move(*passport) : GetPassport();
    return BeginRequest(request, kOperation) ? request : nullptr;
}

Reply SSOClientImpl::EndGetGameTokenEx(const RequestPtr& request)
{
    Trace(L"EndGetGameTokenEx");
    Reply reply = EndRequest(request);
    if (reply.result == kResultSuccess || reply.result == kResultRegisteredPc)
    {
        const std::scoped_lock guard(lock_);
        session_.passport = reply.token;
    }
    return reply;
}

void SSOClientImpl::SetLoginStatus(LoginStatus status)
{
    const std::scoped_lock guard(lock_);
    ChangeLoginStatus(status);
}

Session SSOClientImpl::GetSession() const
{
    const std::scoped_lock guard(lock_);
    return session_;
}

bool SSOClientImpl::BeginRequest(const RequestPtr& request, std::wstring_view operation)
{
    const std::scoped_lock guard(lock_);
    if (!running_)
    {
        Trace(operation, L"Not initialized!");
        return false;
    }

    request->awaited = true;
    return AddRequest(request);
}

Reply SSOClientImpl::EndRequest(const RequestPtr& request)
{
    request->reply_event.Wait(reply_wait_);

    const std::scoped_lock guard(lock_);
    TakeRequest(request);
    // An unanswered request hands back no token at all, rather than the passport it was sent with.
    if (!request->answered)
        Note(L"no reply.(%d,%d)", Site::NoReply);
    return request->reply;
}

bool SSOClientImpl::AddRequest(const RequestPtr& request)
{
    Trace(L"AddRequest", L"request type=%d,request status=%d", request->type, request->status);
    if (request->status < kRequestNew || request->status > kRequestConnecting)
    {
        Trace(L"AddRequest", L"Invalid request type!,request type=%d", request->type);
        return false;
    }
    if (requests_.size() >= kMaxQueuedRequests)
    {
        Trace(L"AddRequest", L"Too many requests!");
        return false;
    }

    requests_.push_back(request);
    queue_changed_event_.Set();
    return true;
}

/// The one way out of the queue, so that no request can end without waking its caller. False when it was already over.
bool SSOClientImpl::TakeRequest(const RequestPtr& request)
{
    if (std::erase(requests_, request) == 0)
        return false;

    request->status = kRequestSent;
    request->connection = nullptr;
    request->SignalReply();
    queue_changed_event_.Set();
    return true;
}

/// The oldest request of that type which waits for a reply on the connection.
RequestPtr SSOClientImpl::FindRequest(RequestType type, const CUConnection& connection) const
{
    const auto found = std::ranges::find_if(requests_, [&](const RequestPtr& request) {
        return request->type == type && request->status == kRequestSent && request->connection == &connection;
    });
    return found == requests_.end() ? nullptr : *found;
}

std::vector<RequestPtr> SSOClientImpl::RequestsOn(const CUConnection& connection) const
{
    std::vector<RequestPtr> found = requests_;
    std::erase_if(found, [&](const RequestPtr& request) { return request->connection != &connection; });
    return found;
}

void SSOClientImpl::Answer(const RequestPtr& request, int32_t result)
{
    request->reply.result = result;
    request->answered = true;
    TakeRequest(request);
}

void SSOClientImpl::Fail(const RequestPtr& request, int32_t reason)
{
    if (TakeRequest(request))
        OnRequestFailed(reason, *request);
}

} // namespace qel::SSOClientLib

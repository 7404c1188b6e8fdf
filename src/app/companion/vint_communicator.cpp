#include "app/companion/vint_communicator.h"

#include "app/companion/vint_channel.h"
#include "foundation/base/enums.h"
#include "foundation/base/immortal.h"
#include "foundation/base/scope_exit.h"
#include "foundation/process/shell.h"
#include "foundation/text/encoding.h"
#include "foundation/window/message_loop.h"
#include "services/report/log_reporter.h"

namespace qel {
namespace {

constexpr std::wstring_view kEventMemory = L"{254251A9-444B-4EE0-B382-F4D1F32ABD75}";
constexpr size_t kEventMemorySize = 2048;
constexpr WPARAM kEventIsWaiting = 0;

constexpr UINT_PTR kKeepAliveTimer = 1;
constexpr Milliseconds kKeepAlivePeriod = 3s;
constexpr Milliseconds kWindowPatience = 5s;
constexpr Milliseconds kAnnouncementPatience = 70s;

// The memory holds one event, and nothing tells when a posted one has been read.
constexpr Milliseconds kTimeToReadPostedEvent = 250ms;

uint64_t AnswerId(const Event& event)
{
    return static_cast<uint64_t>(reinterpret_cast<intptr_t>(event.Handle()));
}

} // namespace

class VintCommunicator::LinkWindow final : public Window
{
    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        return GetInstance().OnMessage(message);
    }
};

VintCommunicator& VintCommunicator::GetInstance()
{
    static Immortal<VintCommunicator> instance;
    return *instance;
}

bool VintCommunicator::Connect(uint32_t game_code, LaunchMode mode, std::wstring_view serial_text,
                               std::wstring_view passport)
{
    CloseWindow();
    game_code_ = game_code;
    SetCompanionLink(this);
    if (!OpenWindow())
        return true;

    if (AnnounceToVint(game_code, serial_text, passport) &&
        !(announcement_answered_.Wait(kAnnouncementPatience) && accepted_))
    {
        CloseWindow();
        return true;
    }

    const HWND companion = FindVintMessageWindow();
    const auto reply =
        static_cast<VintLinkState>(SendToVint(companion, VintMessage::RunRequest, game_code, ToNumber(mode)));
    if (reply == VintLinkState::Alone || reply == VintLinkState::TakenOver)
    {
        CloseWindow();
        return reply == VintLinkState::Alone;
    }

    const std::scoped_lock lock(event_lock_);
    event_memory_.Open(kEventMemory);
    companion_window_ = companion;
    state_ = reply == VintLinkState::Attached ? reply : VintLinkState::Undecided;
    run_requested_ = true;
    return true;
}

std::wstring VintCommunicator::ReadSharedText()
{
    SharedMemory memory(kEventMemorySize);
    return memory.Open(kEventMemory) ? ToWideString(memory.ReadReply()) : std::wstring();
}

bool VintCommunicator::OpenWindow()
{
    for (const Event* event : {&window_settled_, &announcement_answered_, &finish_})
        event->Reset();
    return !window_thread_.IsRunning() && window_thread_.Start([this] { WindowThread(); }) &&
           window_settled_.Wait(kWindowPatience) && own_window_;
}

void VintCommunicator::CloseWindow()
{
    if (const HWND window = own_window_; window && PostMessageW(window, WM_CLOSE, 0, 0))
        window_thread_.Wait(kWindowPatience);
}

void VintCommunicator::WindowThread()
{
    const std::wstring class_name = GetCompanionLinkClassName(game_code_);
    LinkWindow window;
    if (window.Create({.name = class_name.c_str(), .module = GetModuleHandleW(nullptr)},
                      {.parent = HWND_MESSAGE, .position = {}, .size = {}}))
        SetTimer(window.Handle(), kKeepAliveTimer, ToWaitTime(kKeepAlivePeriod), nullptr);
    own_window_ = window.Handle();
    window_settled_.Set();

    RunMessageLoop([&window] { return !window.Handle(); });

    own_window_ = nullptr;
    companion_window_ = nullptr;
    run_requested_ = false;

    // Without the window, no answer and no resume can arrive any more.
    if (state_.exchange(VintLinkState::Undecided) == VintLinkState::Attached)
        EndRun();
}

MessageResult VintCommunicator::OnMessage(const WindowMessage& message)
{
    switch (message.id)
    {
    case ToNumber(VintMessage::Command):
        return RunForeignCommand(message.wparam, message.lparam);
    case ToNumber(VintMessage::Answer):
        OnAnswer(static_cast<uint32_t>(message.wparam));
        return 0;
    case WM_TIMER:
        if (message.wparam == kKeepAliveTimer && run_requested_)
            OnKeepAliveTimer();
        return 0;
    default:
        return kNotHandled;
    }
}

LRESULT VintCommunicator::RunForeignCommand(WPARAM command, LPARAM data)
{
    switch (command)
    {
    case ToNumber(VintCommand::IsConnected):
        return IsConnected();
    case ToNumber(VintCommand::Pause):
        return jobs_.Pause();
    case ToNumber(VintCommand::Resume):
        return jobs_.Resume();
    case ToNumber(VintCommand::Cancel):
        if (IsConnected())
            EndRun();
        return 0;
    case ToNumber(VintCommand::AnnouncementAnswer):
        if (!IsConnected())
        {
            accepted_ = data != 0;
            announcement_answered_.Set();
        }
        return 0;
    default:
        return 0;
    }
}

void VintCommunicator::OnAnswer(uint32_t id)
{
    const std::scoped_lock lock(questions_mutex_);
    for (const Question* question : questions_)
    {
        for (const Event* answer : {&question->accepted, &question->declined})
        {
            if (static_cast<uint32_t>(AnswerId(*answer)) == id)
                answer->Set();
        }
    }
}

void VintCommunicator::OnKeepAliveTimer()
{
    const Step step = CQELLogReporter::GetInstance().GetStep();
    const bool alive = SendToVint(FindVintMessageWindow(), VintMessage::KeepAlive, game_code_, ToNumber(step)) != 0;
    if (!alive && IsConnected())
        EndRun();
}

void VintCommunicator::EndRun()
{
    finish_.Set();
    jobs_.CancelFrame();
}

void VintCommunicator::RegisterWorker(HANDLE thread)
{
    jobs_.AddWorker(thread);
}

void VintCommunicator::UnregisterWorker(HANDLE thread)
{
    jobs_.RemoveWorker(thread);
}

bool VintCommunicator::RegisterGridJob(void* job)
{
    // A job that ends is forgotten even if the companion has gone meanwhile.
    const bool connected = IsConnected();
    jobs_.SetGridJob(connected ? job : nullptr);
    return connected;
}

bool VintCommunicator::RegisterFrame(HWND frame)
{
    if (!IsConnected() || !frame)
        return false;
    jobs_.SetFrame(frame);
    return true;
}

bool VintCommunicator::ReportPatchProgress(const JobProgress& progress)
{
    return IsConnected() && Deliver(MakePatchProgressEvent(progress));
}

bool VintCommunicator::ReportInstallProgress(const InstallProgress& progress)
{
    return IsConnected() && Deliver(MakeInstallProgressEvent(progress));
}

bool VintCommunicator::ReportStep()
{
    return IsConnected() && Deliver(MakeReportTickEvent());
}

bool VintCommunicator::ReportDiskSpaceNeeded(uint64_t required_bytes)
{
    return IsConnected() && Deliver(MakeDiskSpaceNeededEvent(required_bytes));
}

bool VintCommunicator::ReportDiskShortage(const std::vector<SizeShortage>& shortages)
{
    return IsConnected() && Deliver(MakeDiskShortageEvent(shortages));
}

bool VintCommunicator::ReportMaintenance(const GameMaintenanceInfo& maintenance)
{
    return IsConnected() && Deliver(MakeAvailabilityEvent(maintenance), maintenance.game_code);
}

std::wstring VintCommunicator::ReadReply()
{
    return IsConnected() ? ReadSharedText() : std::wstring();
}

bool VintCommunicator::ComeForward()
{
    return IsConnected() &&
           SendToVint(FindVintMessageWindow(), VintMessage::Command, ToNumber(VintCommand::ComeForward), game_code_);
}

bool VintCommunicator::Deliver(const VintEvent& event, uint32_t subject_game_code)
{
    const std::scoped_lock lock(event_lock_);
    if (const std::optional<CTickCounter> since_post = std::exchange(since_post_, std::nullopt))
        Sleep(ToWaitTime(kTimeToReadPostedEvent - since_post->Elapsed()));

    const HWND companion = companion_window_;
    if (!companion || !WriteEvent(event.ToText(subject_game_code)))
        return false;

    if (!event.IsForPlayer())
    {
        // Whatever the companion makes of it, the launcher's own window stays out of the way.
        SendToVint(companion, VintMessage::Command, kEventIsWaiting, game_code_);
        return true;
    }
    since_post_.emplace();
    return PostMessageW(companion, ToNumber(VintMessage::Command), kEventIsWaiting, game_code_);
}

bool VintCommunicator::WriteEvent(const std::string& text)
{
    return event_memory_.Write(AsBytes(text + '\0'));
}

std::optional<Answer> VintCommunicator::Ask(const CompanionQuestion& dialog)
{
    if (!IsConnected() || dialog.buttons > Buttons::StartOrClose)
        return std::nullopt;

    const auto make_event = [&dialog](VintAnswerIds ids) {
        if (dialog.buttons == Buttons::Ok)
            ids.decline = ids.accept;
        return MakeDialogEvent(dialog, ids);
    };
    const Reply reply = AskAndWait(make_event);
    const bool offers_page = dialog.buttons == Buttons::ErrorPage;
    if (offers_page && reply == Reply::Accepted)
        ShellOpen(GetErrorPageUrl(dialog.failure.value_or(Failure())));

    const bool is_notice = offers_page || dialog.buttons == Buttons::Ok;
    return ToAnswer(reply, is_notice ? Answer::Confirm : Answer::Cancel);
}

std::optional<Answer> VintCommunicator::AskSpecWarning(const SpecWarning& warning)
{
    if (!IsConnected())
        return std::nullopt;
    const Reply reply = AskAndWait([&warning](VintAnswerIds ids) { return MakeSpecWarningEvent(warning, ids); });
    return ToAnswer(reply, Answer::Cancel);
}

VintCommunicator::Reply VintCommunicator::AskAndWait(const std::function<VintEvent(VintAnswerIds)>& make_event)
{
    const Question question;
    const ScopeExit withdraw([&] {
        const std::scoped_lock lock(questions_mutex_);
        questions_.remove(&question);
    });
    {
        const std::scoped_lock lock(questions_mutex_);
        questions_.push_back(&question);
    }

    if (!Deliver(make_event({AnswerId(question.accepted), AnswerId(question.declined)})))
        return Reply::NotTaken;

    constexpr Reply kReplies[] = {Reply::Abandoned, Reply::Accepted, Reply::Declined};
    return kReplies[WaitForAny({finish_.Handle(), question.accepted.Handle(), question.declined.Handle()}).value_or(0)];
}

std::optional<Answer> VintCommunicator::ToAnswer(Reply reply, Answer if_abandoned)
{
    if (reply == Reply::NotTaken)
        return std::nullopt;
    if (reply == Reply::Abandoned)
        return if_abandoned;
    return reply == Reply::Accepted ? Answer::Confirm : Answer::Cancel;
}

} // namespace qel

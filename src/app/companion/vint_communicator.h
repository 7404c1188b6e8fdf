#pragma once

#include "app/companion/vint_events.h"
#include "app/companion/vint_job_control.h"
#include "foundation/base/recursive_lock.h"
#include "foundation/base/thread.h"
#include "foundation/base/tick_counter.h"
#include "foundation/process/shared_memory.h"
#include "foundation/window/window.h"
#include "services/companion/companion.h"

#include <list>

namespace qel {

/// The companion app's reply to a run request. It may send any other number, which means `Undecided`.
enum class VintLinkState : uint32_t
{
    Undecided = 0,
    Alone = 1,
    TakenOver = 2,
    Attached = 3,
};

enum class LaunchMode : int32_t;

/// The link to the companion app, which once attached shows progress and asks questions in the launcher's place.
///
/// The launcher's own calls come through `Companion()` and run on their caller's thread. The companion's commands
/// come to a hidden window with a thread of its own. Any process can reach that, so it takes no command that has data
/// to follow.
class VintCommunicator final : public CompanionLink
{
public:
    static VintCommunicator& GetInstance();

    /// Offers the run to the companion app, and from then on is the link. False when that has taken the run over, and
    /// there is nothing left to do; true to go on, attached or alone.
    bool Connect(uint32_t game_code, LaunchMode mode, std::wstring_view serial_text, std::wstring_view passport);

    bool IsConnected() const override { return state_ == VintLinkState::Attached; }
    void RegisterWorker(HANDLE thread) override;
    void UnregisterWorker(HANDLE thread) override;
    bool RegisterGridJob(void* job) override;
    bool RegisterFrame(HWND frame) override;
    bool ReportPatchProgress(const JobProgress& progress) override;
    bool ReportInstallProgress(const InstallProgress& progress) override;
    bool ReportStep() override;
    bool ReportDiskSpaceNeeded(uint64_t required_bytes) override;
    bool ReportDiskShortage(const std::vector<SizeShortage>& shortages) override;
    bool ReportMaintenance(const GameMaintenanceInfo& maintenance) override;
    std::optional<Answer> Ask(const CompanionQuestion& question) override;
    std::optional<Answer> AskSpecWarning(const SpecWarning& warning) override;
    std::wstring ReadReply() override;
    bool ComeForward() override;

    /// The text that the companion app has left for the launcher; empty without one.
    static std::wstring ReadSharedText();

private:
    class LinkWindow;

    struct Question
    {
        Event accepted{Event::Kind::AutoReset};
        Event declined{Event::Kind::AutoReset};
    };

    enum class Reply
    {
        NotTaken,
        Accepted,
        Declined,
        Abandoned, ///< The companion app cancelled the run, or went away.
    };

    // The window's thread
    void WindowThread();
    MessageResult OnMessage(const WindowMessage& message);
    LRESULT RunForeignCommand(WPARAM command, LPARAM data);
    void OnAnswer(uint32_t id);
    void OnKeepAliveTimer();
    void EndRun();

    // The callers' threads
    bool OpenWindow();
    void CloseWindow();
    bool Deliver(const VintEvent& event) { return Deliver(event, game_code_); }
    bool Deliver(const VintEvent& event, uint32_t subject_game_code);
    bool WriteEvent(const std::string& text);
    Reply AskAndWait(const std::function<VintEvent(VintAnswerIds)>& make_event);
    static std::optional<Answer> ToAnswer(Reply reply, Answer if_abandoned);

    std::atomic<uint32_t> game_code_ = 0;
    std::atomic<VintLinkState> state_ = VintLinkState::Undecided;
    std::atomic<HWND> own_window_ = nullptr;
    std::atomic<HWND> companion_window_ = nullptr;
    std::atomic<bool> run_requested_ = false;
    std::atomic<bool> accepted_ = false;
    Event window_settled_;
    Event announcement_answered_;

    /// Ends the question that waits, or else the next one.
    Event finish_{Event::Kind::AutoReset};
    Mutex questions_mutex_;
    std::list<const Question*> questions_;

    /// Held from writing an event to signalling it. A thread that waits for the companion still serves its own windows.
    CSLock event_lock_;
    SharedMemory event_memory_{SharedMemory::kReplyOffset};
    std::optional<CTickCounter> since_post_;

    VintJobControl jobs_;
    Thread window_thread_;
};

} // namespace qel

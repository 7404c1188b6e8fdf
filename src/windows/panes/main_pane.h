#pragma once

#include "foundation/base/com.h"
#include "foundation/base/event.h"
#include "foundation/base/failure.h"
#include "windows/panes/launcher_pane.h"

#include <functional>
#include <memory>
#include <shobjidl.h>

namespace qel {

class InstallManager;
class WebView;

enum class PaneForm
{
    Main,
    Mini,
};

/// "1024Byte", "1KB", "5120MB": large sizes stay in megabytes, so that the count can be seen to move.
std::wstring FormatTransferSize(uint64_t bytes);

/// What the page area makes of an address: a page to go to, an image on the web, or one that only the resource
/// library's own image can stand for.
enum class PanelContent
{
    Page,
    WebImage,
    DefaultImage,
};
PanelContent ClassifyPanelAddress(std::wstring_view address);

/// The pane of a window that follows a job. Workers never touch it: it polls them on a timer.
class CMainPane : public LauncherPane
{
public:
    /// For `ShowPage`: any image that is not on the web stands for the resource library's own.
    static constexpr wchar_t kDefaultImage[] = L"BINARY/img_default.jpg";

    explicit CMainPane(PaneForm form);
    ~CMainPane() override;

    void PlaceProgressLine(Size frame) const;

    /// Two ways to fill the page area: a web page, image or page of the resource library; or a browser of its own.
    void ShowPage(const std::wstring& address) const;
    bool CreateWebView(const std::wstring& url);

    /// For a page that is still being settled beside the window: the pane calls `try_show` as it polls until it
    /// returns true, having filled the page area.
    void ShowPageOnceSettled(std::function<bool()> try_show);

    /// The frame asks before it closes. False keeps it open.
    virtual bool QueryClose() = 0;

    /// Cancels the job if it still runs.
    virtual void StopJob() = 0;

    virtual void OnTrayNotify(UINT /*notification*/) {}

    bool HasSucceeded() const { return ending_ == Ending::Succeeded; }

protected:
    static constexpr Milliseconds kPollInterval = 125ms;
    static constexpr uint32_t kFullPercent = 100;

    enum class Ending
    {
        Open,
        Succeeded,
        Failed,
    };

    enum class ButtonRow
    {
        Start,
        Cancel,
        Close,
    };

    /// What the close button does.
    virtual void RequestClose() { Close(HasSucceeded() ? Answer::Confirm : Answer::Cancel); }

    /// What the start button and Enter do, once the job has succeeded.
    virtual void CompleteAndClose() { RequestClose(); }

    void OnClick(std::wstring_view button) override;
    void OnKey(Key key) override;
    void OnDestroy() override;
    void OnTimer(TimerId timer, uint32_t cookie) final;

    /// A tick of a timer of the job's, which `SetTimer` gave `cookie`.
    virtual void OnPoll(TimerId /*timer*/, uint32_t /*cookie*/) {}

    bool IsMini() const { return form_ == PaneForm::Mini; }
    WebView* GetWebView() const { return web_view_.get(); }

    bool HasEnded() const { return ending_ != Ending::Open; }
    void SetEnding(Ending ending) { ending_ = ending; }

    /// Asks whether to cancel the job. False too when the question is already open, or gets withdrawn.
    bool ConfirmCancel(Text question);

    /// Asks the player the question that the install's worker waits on, if there is one, and hands it the answer;
    /// shows what else it waits to show.
    void AnswerQuestionOf(InstallManager& manager) const;

    /// For a job that is over: takes back an open question about cancelling it. True until that has closed, which the
    /// pane waits for before it opens a window of its own.
    bool WithdrawQuestion() const;

    void SetHeaderText(Text text) const;
    void SetFrameTitle(Text title) const;
    void ShowProgress(uint32_t percent, uint32_t permille);
    void SetPercentage(uint32_t percent);
    void ShowSizes(uint64_t done, uint64_t total);
    void ShowButtons(ButtonRow row) const;

    /// While work of unknown length runs, the header takes the percentage's place.
    void ShowPercentageText(bool show);

    /// Header, title and taskbar of a job that has failed.
    void ShowFailedState(Text header);
    /// Tells the player why the job failed. Gives the failure as it was told, which the run reports in its place.
    Failure ShowFailure(const Failure& failure) const;

private:
    const PaneForm form_;
    const Event question_withdrawn_;
    const ComPtr<ITaskbarList3> taskbar_;
    std::unique_ptr<WebView> web_view_;
    Ending ending_ = Ending::Open;
    bool asking_ = false;
    std::function<bool()> try_show_page_;

    // What shows now, so that a poll that brings nothing new repaints nothing.
    bool percentage_shown_ = true;
    uint32_t percent_ = 0;
    uint32_t taskbar_percent_ = 0;
    std::wstring sizes_;
};

} // namespace qel

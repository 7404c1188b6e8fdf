/*
 * Tests the built-in page engine from parsing and layout up to the control that hosts it, and then
 * the system browser. Layout runs on made-up letter sizes, so its results don't depend on fonts.
 * The fixture of the page tests is itself the control's event handler and counts finished
 * documents. Pages come from the resource library, from text or from a sandboxed server that can
 * be made to stall, and links go to a fake machine that records them.
 */
#include "foundation/text/format.h"
#include "foundation/window/message_loop.h"
#include "support/fake_machine.h"
#include "support/sandbox.h"
#include "ui/controls/html_ctrl.h"
#include "ui/html/browser_document.h"
#include "ui/html/browser_emulation.h"
#include "ui/html/simple_document.h"
#include "ui/ui_fixture.h"

namespace qel::test {
namespace {

/// Every letter is 10 pixels square, and every image 40 by 20.
struct FixedMetrics final : PageMetrics
{
    Size MeasureText(std::wstring_view text, const PageFont&) override
    {
        return {10 * static_cast<int>(text.size()), 10};
    }
    Size MeasureImage(std::wstring_view) override { return {40, 20}; }
};

/// Each fragment of a page 100 pixels wide, with its column and line.
std::wstring Outline(const std::wstring& html)
{
    FixedMetrics metrics;
    const HtmlNode root{.children = ParseHtml(html)};
    std::wstring outline;
    // Letters are 10 wide, so dividing gives the column; 18 is the distance from line to line in
    // these pages.
    for (const PageFragment& each : LayOutPage(root, 100, metrics).fragments)
        outline += Format(L"[%s %d,%d]", each.content, each.rect.x / 10, each.rect.y / 18);
    return outline;
}

TEST(PageLayout, SetsWhatOurPagesUse)
{
    // Ten letters fill a line, so "one two three" breaks after "two" and a word of twelve is cut
    // at ten. Centring two letters leaves 80 pixels, 40 on each side: column 4. An unknown entity
    // stays as text, and an unknown tag vanishes but keeps its content. Table columns take their
    // widest cell, so "d" starts at 3, after "abc".
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L" one \n two  three", L"[one two 0,0][three 0,1]"},
        {L"a<br><BR/>b <b>c</b>", L"[a 0,0][b 0,2][c 2,2]"},
        {L"<center>ab</center><div align=right>c</div>", L"[ab 4,0][c 9,1]"},
        {L"abcdefghijkl", L"[abcdefghij 0,0][kl 0,1]"},
        {L"&lt;&#xAC00;&#65;&no;&", L"[<가A&no;& 0,0]"},
        {L"<script>a<b</script><!-- c --><blink>d</blink> < e", L"[d < e 0,0]"},
        {L"<table><tr><td>abc<td>d<tr><td>e<td><img src=f></table>", L"[abc 0,0][d 3,0][e 0,1][f 3,1]"},
    };
    for (const auto& [html, outline] : cases)
        EXPECT_EQ(Outline(html), outline);
}

TEST(PageLayout, EndsOnHostilePages)
{
    for (const wchar_t* piece : {L"<div>", L"<table><tr><td>", L"<a href='", L"<", L"&#", L"</p", L"<img width=9999%>"})
    {
        // The leading word comes before any markup, so it must head the outline however the rest
        // is read. At 300,000 characters, unclosed tags nest tens of thousands deep.
        std::wstring html = L"x ";
        while (html.size() < 300'000)
            html += piece;
        EXPECT_THAT(Outline(html), testing::StartsWith(L"[x"));
    }
}

class Page : public UiTest, public IHtmlEventHandler
{
protected:
    void SetUp() override
    {
        // The base goes first, as it makes the window that Build needs.
        UiTest::SetUp();
        html_ = &Build<CHtmlCtrl>(Describe(L"html", L""));
        html_->SetEventHandler(this);
    }

    void OnDocumentComplete(HtmlDocument&) override { ++completions_; }
    // The cast to a reference throws if another kind of document is shown, which fails the test
    // instead of misreading it.
    const PageLayout& Layout() { return dynamic_cast<SimpleDocument&>(*html_->Document()).Layout(); }

    CHtmlCtrl* html_ = nullptr;
    int completions_ = 0;
};

TEST_F(Page, OfTheResourceLibraryIsThereAtOnceAndCanBeFilled)
{
    ASSERT_TRUE(html_->Navigate(L"message.html", CHtmlCtrl::Wait::ForPage));
    // Already complete without any message being pumped.
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(Layout().fragments.at(1).rect, (Rect{12, 12, 20, 20})) << "the image";

    HtmlDocument& document = *html_->Document();
    // Fetched before the page is filled, so its size below shows that elements already handed out
    // follow a new layout.
    const auto table = document.GetHtmlElementById(L"ContentTable");
    ASSERT_TRUE(document.GetHtmlElementById(L"MsgBox")->SetInnerHtml(L"1<br>2<br><span class=FcWh>3</span>"));
    // Three lines of 19 and 24 for the rest make 81.
    EXPECT_EQ(table->OffsetSize().height, 24 + 3 * 19);
    EXPECT_EQ(Layout().fragments.back().color, kOpaqueWhite);

    EXPECT_FALSE(html_->Navigate(L"none.html"));
    EXPECT_TRUE(html_->Navigate(L"about:blank"));
    // Asks through the reference taken earlier: the document object stays and only its content
    // changes.
    EXPECT_FALSE(document.GetHtmlElementById(L"MsgBox"));
}

TEST_F(Page, TakesItsPlaceOnceThePaneHasSizedTheWindow)
{
    auto& gallery = pane_->Add<CPane>();
    ASSERT_TRUE(gallery.Load(L"gallery"));
    const HWND page = gallery.FindChild<CHtmlCtrl>(L"page")->Document()->Handle();
    EXPECT_EQ(WindowRect(page), (Rect{444, 156, 326, 130}));
}

TEST_F(Page, OpensOnlyWebLinks)
{
    // Stands in for the shell, so a followed link is recorded and opens nothing.
    const FakeMachine machine;
    for (const std::wstring link :
         {L"C:\\a.exe", L"file:///C:/a.exe", L"javascript:a()", L"qel:a", L"https://a.example/b c"})
    {
        html_->WriteHtml(L"<a href='" + link + L"'>a link</a>");
        // A link is followed on a press and a release, both inside its text.
        for (const UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP})
            SendMessageW(html_->Document()->Handle(), message, 0, MAKELPARAM(5, 9));
    }
    // Of the five only the https link gets through, with its space escaped.
    EXPECT_THAT(machine.ShellRequests(),
                testing::ElementsAre(testing::Field(&ShellRequest::file, L"https://a.example/b%20c")));
}

TEST_F(Page, FromTheWebArrivesInTheBackgroundAndAStalledOneHoldsNothingUp)
{
    ASSERT_TRUE(html_->Navigate(sandbox::Serve(L"/news.html", "<p>소식</p>")));
    ASSERT_TRUE(WaitUntil([&] { return completions_ == 1; }));
    EXPECT_EQ(Layout().fragments.at(0).content, L"소식");

    sandbox::Inject(L"/news.html", L"stall");
    // Asking to wait for the page must not block here, since the server never finishes its answer.
    ASSERT_TRUE(html_->Navigate(sandbox::Url(L"/news.html"), CHtmlCtrl::Wait::ForPage));
    // The first page made one request. Waiting for the second makes sure that it is under way when
    // the control is destroyed.
    ASSERT_TRUE(WaitUntil([] { return sandbox::Requests(L"/news.html").size() == 2; }));
    html_->Destroy();
    // Gives any late message its chance to arrive before the count is checked.
    PumpMessages();
    EXPECT_EQ(completions_, 1);
}

TEST_F(Page, SystemBrowserIsHostedAndLetGo)
{
    auto browser = MakeBrowserDocument([](HtmlDocument&) {});
    ASSERT_TRUE(browser->Open(View(), {0, 0, 100, 100}));
    const HWND control = GetWindow(browser->Handle(), GW_CHILD);
    // Only the host window is resized; the browser's window inside has to follow.
    PlaceWindow(browser->Handle(), {0, 0, 150, 80});
    EXPECT_EQ(ClientRect(control), (Rect{0, 0, 150, 80}));

    browser.reset();
    // The window is checked only after pending messages have run, so part of the closing may come
    // through the queue.
    PumpMessages();
    EXPECT_FALSE(IsWindow(control));
}

TEST(PageWait, MindsNoOtherTimerAndPassesAQuitOn)
{
    // A timer of the thread, with no window. Its ticks reach the loop, which must not take them
    // for its own time-out.
    SetTimer(nullptr, 0, 1, nullptr);
    int ticks = 0;
    const auto count = [&](const MSG& message) {
        if (message.message == WM_TIMER && ++ticks == 3)
            PostQuitMessage(7);
        // False leaves the message to the loop's normal handling, so the filter only counts.
        return false;
    };
    EXPECT_EQ(RunMessageLoop([] { return false; }, {.timeout = kPatience, .filter = count}), LoopEnd::Quit);

    MSG quit{};
    // GetMessageW returns 0 only for WM_QUIT. The loop must therefore have posted it again, code
    // included, for an outer loop to end on.
    EXPECT_FALSE(GetMessageW(&quit, nullptr, 0, 0));
    EXPECT_EQ(quit.wParam, 7u);
    // The quit has been taken out by now, so the loop can run to its own limit even while the
    // other timer ticks.
    EXPECT_EQ(RunMessageLoop([] { return false; }, {.timeout = 20ms}), LoopEnd::TimedOut);
}

TEST(BrowserEmulation, IsSetAndRemoved)
{
    EXPECT_TRUE(SetBrowserEmulation(L"test.exe"));
    EXPECT_TRUE(RemoveBrowserEmulation(L"test.exe"));
    // The second removal finds nothing left and says so.
    EXPECT_FALSE(RemoveBrowserEmulation(L"test.exe"));
}

} // namespace
} // namespace qel::test

#include "windows/windows_fixture.h"

#include "engine/facade/job_facades.h"
#include "foundation/files/file.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "support/environment.h"
#include "support/release.h"
#include "support/screenshot.h"
#include "windows/frames/skinned_prompts.h"
#include "windows/panes/web_view_only_pane.h"

namespace qel::test {
namespace {

using testing::ElementsAre;

constexpr std::wstring_view kWebViewOnly = L"webview_only_pane";

std::string ProgressEvent(const std::string& step, const std::string& rate)
{
    return R"(callback progress {"type" : "progress","progress" : {"step" : ")" + step + R"(","rate" : )" + rate + "}}";
}

TEST(ProgressJson, HasNoTrailingZerosAndAPointInAnyLocale)
{
    ASSERT_TRUE(setlocale(LC_NUMERIC, "German"));
    for (const auto& [percent, rate] : {std::pair(0u, L"0"), {5, L"0.05"}, {50, L"0.5"}, {57, L"0.57"}, {100, L"1"}})
    {
        EXPECT_EQ(BuildProgressJson(L"patch", percent),
                  LR"({"type" : "progress","progress" : {"step" : "patch","rate" : )" + std::wstring(rate) + L"}}");
    }
}

class WithBrowser : public WindowsTest
{
protected:
    WithBrowser()
    {
        PutTree(runtime_, {{L"QELBrowser.dll", Contents(BuildFile(L"sandbox\\QELBrowser.dll"))},
                           {L"webview-render.exe", "never started"}});
    }

    std::vector<std::string> Journal() const
    {
        // Shared, or the browser couldn't write while we look.
        File file = File::Open(runtime_ + L"\\journal.txt", File::Mode::ReadShared);
        Bytes text(kMiB);
        text.resize(file.Read(text).value_or(0));

        std::vector<std::string> lines;
        for (const std::string_view line : Split(AsText(text), '\n'))
        {
            if (!line.empty() && (lines.empty() || lines.back() != line))
                lines.emplace_back(line);
        }
        return lines;
    }

    void AwaitNote(const std::string& line) const
    {
        EXPECT_TRUE(Await([&] { return std::ranges::count(Journal(), line) > 0; })) << line;
    }

    static HWND BrowserIn(const Screen& window)
    {
        return FindWindowExW(GetWindow(window.Frame(), GW_CHILD), nullptr, L"QelStandInBrowser", nullptr);
    }

    static void Order(const Screen& window, std::wstring order)
    {
        COPYDATASTRUCT data{0, static_cast<DWORD>(order.size() * sizeof(wchar_t)), order.data()};
        EXPECT_TRUE(SendMessageW(BrowserIn(window), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data))) << order;
    }

    const std::wstring runtime_ = GetWebViewFolder().value();
    PanelPage page_{sandbox::Serve(L"/page.txt", "The game's page"), {}, true};
};

TEST_F(WithBrowser, ThePageFollowsAnInstall)
{
    wchar_t folder_before[MAX_PATH], folder_after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder_before);

    ScriptedInstall install(game_, nullptr);
    const auto player = [&] {
        const Screen window(kWebViewOnly);
        EXPECT_TRUE((WindowRect(BrowserIn(window)) == WindowRect(window.Frame())));
        GetCurrentDirectoryW(MAX_PATH, folder_after);

        install.SetPhase(InstallPhase::Prerequisites);
        AwaitNote(ProgressEvent("preinstall", "0"));
        install.Advance({.percent = 57});
        AwaitNote(ProgressEvent("install", "0.57"));
        install.SetPhase(InstallPhase::Completed);
    };
    EXPECT_EQ(Play([&] { return CMainFrame().ShowInstall(install, page_); }, player), Answer::Confirm);

    EXPECT_TRUE(install.LaunchAccepted());
    EXPECT_STREQ(folder_after, folder_before);
    EXPECT_THAT(Journal(), ElementsAre("initialize webview-render.exe --disable-gpu-shader-disk-cache",
                                       testing::StartsWith("loaded "), ProgressEvent("preinstall", "0"),
                                       ProgressEvent("install", "0.57"), "shutdown"));
}

TEST_F(WithBrowser, ThePageFollowsAPatchToItsEndEvenIfItDidNotLoad)
{
    PublishStalledPatch();
    sandbox::ClearFaults();
    page_.address = sandbox::kDeadUrl;
    EXPECT_EQ(ShowPatch(page_).GetKind(), Outcome::Kind::Done);
    EXPECT_THAT(Journal(),
                testing::IsSupersetOf({std::string("failed http://127.0.0.1:1"), ProgressEvent("patch", "1")}));
}

TEST_F(WithBrowser, ThePageSizesTheWindowOpensOnlyWebPagesAndCancelsThePatch)
{
    PublishStalledPatch();
    page_.address = sandbox::Serve(L"/sized.txt", "message resize 500 300"); // before the window shows
    UniqueHandle browser_thread;
    const auto player = [&] {
        const Screen window(kWebViewOnly);
        AwaitNote("message resize 500 300: handled");
        Order(window, L"message resize 800 600");
        const Rect centred{(GetSystemMetrics(SM_CXSCREEN) - 800) / 2, (GetSystemMetrics(SM_CYSCREEN) - 600) / 2, 800,
                           600};
        EXPECT_TRUE(WindowRect(window.Frame()) == centred && WindowRect(BrowserIn(window)) == centred);

        for (const wchar_t* order :
             {L"popup file:///C:/windows/notepad.exe", L"popup C:\\windows\\notepad.exe", L"popup qel://launch?http://",
              L"popup https://zorun.example/news", L"menu", L"key 13", L"message Close"})
            Order(window, order);

        AwaitStall();
        browser_thread.Reset(OpenThread(SYNCHRONIZE, FALSE, GetWindowThreadProcessId(BrowserIn(window), nullptr)));
        Order(window, L"message close");
    };
    EXPECT_EQ(Play([&] { return ShowPatch(page_); }, player).GetKind(), Outcome::Kind::Ended);

    EXPECT_THAT(Opened(), ElementsAre(L"https://zorun.example/news"));
    EXPECT_THAT(Journal(), testing::IsSupersetOf({"popup file:///C:/windows/notepad.exe: handled", "menu: handled",
                                                  "key 13: handled", "message Close: ignored", "shutdown"}));
    EXPECT_EQ(WaitForSingleObject(browser_thread.Get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(GetJobProgress().stage, Stage::Cancelled);
    EXPECT_EQ(GetActiveJobKind(), JobKind::None);
}

TEST_F(WithBrowser, ThePageCancelsAnInstallWithoutAQuestion)
{
    ScriptedInstall install(game_, nullptr);
    page_.address = sandbox::Serve(L"/closing.txt", "message close");
    EXPECT_EQ(CMainFrame().ShowInstall(install, page_), Answer::Cancel);
    EXPECT_TRUE(install.WasCancelled());
    EXPECT_EQ(Journal().back(), "shutdown");
}

TEST_F(WithBrowser, TheOrdinaryWindowOutlivesABrowserThatQuits)
{
    PublishStalledPatch();
    page_.web_view_only = false;
    const auto player = [&] {
        const Screen window(kMainPane);
        AwaitStall();
        EXPECT_TRUE(Await([&] { return BrowserIn(window) != nullptr; })) << "once the page is found to be there";
        OnWindowThread([&] { SaveScreenshot(window.Frame(), L"patch_web_view"); });
        Order(window, L"quit");
        AwaitNote("shutdown");
        sandbox::ClearFaults();
    };
    EXPECT_EQ(Play([&] { return ShowPatch(page_); }, player).GetKind(), Outcome::Kind::Done);
}

TEST_F(WithBrowser, ARuntimeThatFailsLeavesTheOrdinaryWindow)
{
    const std::function<void()> faults[] = {
        [] { SetEnvironmentVariableW(L"QEL_BROWSER_FAILS", L"initialize"); },
        [] { SetEnvironmentVariableW(L"QEL_BROWSER_FAILS", L"create"); },
        [&] {
            SetEnvironmentVariableW(L"QEL_BROWSER_FAILS", nullptr);
            DeleteFileW((runtime_ + L"\\webview-render.exe").c_str());
        },
    };
    for (const auto& fault : faults)
    {
        fault();
        ScriptedInstall install(game_, nullptr);
        const auto player = [&] {
            const Screen window(kMainPane);
            install.SetPhase(InstallPhase::Completed);
            window.AwaitText(L"txt_completemsg", LoadString(Text::GameInstalled));
            window.Press(VK_RETURN);
        };
        EXPECT_EQ(Play([&] { return CMainFrame().ShowInstall(install, page_); }, player), Answer::Confirm);
    }
}

class WithoutBrowser : public WindowsTest
{
protected:
    WithoutBrowser() { SetWebViewOnlyMode(true); }

    const PanelPage page_{sandbox::Serve(L"/page.html", "<p>The game's page</p>"), {}, true};
    SkinnedPrompts prompts_;
};

TEST_F(WithoutBrowser, APatchShowsItsErrorOrFinishes)
{
    PublishStalledPatch(Ending::Failure);
    const auto show = [&] { return ShowPatch(page_); };
    const auto fail = [] {
        const Screen window(kMainPane);
        AwaitStall();
        sandbox::ClearFaults();
        PostMessageW(AwaitPopup(), WM_KEYDOWN, VK_RETURN, 0);
    };
    const Outcome failed = Play(show, fail);
    ASSERT_TRUE(failed.IsFailed());
    EXPECT_THAT(Opened(), ElementsAre(GetErrorPageUrl(failed.Why())));

    patch_.download_locations = sandbox::PublishRelease(L"/mended", content_).url;
    EXPECT_EQ(show().GetKind(), Outcome::Kind::Done);
}

TEST_F(WithoutBrowser, AnInstallShowsItsErrorOrFinishes)
{
    ScriptedInstall failing(game_, nullptr);
    failing.Fail({.result = ErrorResult::WriteFile, .stage = Stage::Downloading});
    EXPECT_EQ(Play([&] { return CMainFrame().ShowInstall(failing, page_); },
                   [] { PostMessageW(AwaitPopup(), WM_CLOSE, 0, 0); }),
              Answer::Cancel);

    const auto manager = PrepareStalledInstall(prompts_);
    EXPECT_TRUE(
        Play([&] { return manager->RunInstall(page_.address, InstallFrameMode::WebViewOnly, LaunchOffer::Always); },
             [] {
                 const Screen window(kMainPane);
                 sandbox::ClearFaults();
                 window.AwaitText(L"txt_completemsg", LoadString(Text::GameInstalled));
                 window.Click(L"btn_start");
             }));
}

} // namespace
} // namespace qel::test

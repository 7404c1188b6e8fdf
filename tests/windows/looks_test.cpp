// Shows every window in every language, checks that nothing in it is cut off or covered, and leaves its picture in
// build/<arch>/screenshots for a person to look at.

#include "windows/panes/alert_panes.h"
#include "windows/windows_fixture.h"

#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "games/game_maintenance.h"
#include "support/screenshot.h"
#include "ui/controls/button_ctrl.h"
#include "ui/controls/rich_text_ctrl.h"
#include "windows/popup/custom_popup.h"

namespace qel::test {
namespace {

constexpr uint64_t kGigabyte = 1024 * kMiB;
constexpr int kRichTextPadding = 4;

// Reads from the DC of the whole screen, so the answer is what a person would see at that point,
// including a window lying on top. `at` is in screen coordinates.
COLORREF ColorOnScreen(Point at)
{
    const HDC screen = GetDC(nullptr);
    const COLORREF color = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return color;
}

// A button counts even without text, and another control counts once it has some. Plain
// backgrounds and frames drop out here, so text lying on them isn't reported as covered.
bool IsContent(const CControl& control)
{
    return control.IsVisible() && (dynamic_cast<const CButtonCtrl*>(&control) || !TextOf(&control).empty());
}

// Compares each content control with those before it, so a pair is tested once. The checks are
// non-fatal, and one run reports all the faults of a pane. `seen` holds bare pointers into the
// pane, so call this where the pane can't change meanwhile, as Examine does from within Inspect.
void ExpectTidy(const CPane& pane)
{
    std::vector<const CControl*> seen;
    for (const auto& control : pane.GetChildren())
    {
        if (!IsContent(*control))
            continue;

        SCOPED_TRACE(ToUtf8String(control->Name() + L" " + TextOf(control.get())));
        const Rect rect = control->GetRect();
        // The part inside the client area equals the whole rectangle only if nothing sticks out. A
        // control reaching from 400 to 440 in a window 430 wide is clipped to 430 and fails.
        EXPECT_TRUE(rect.Intersect(ClientRect(pane.FrameWindow())) == rect) << "leaves the window";
        if (const auto* text = dynamic_cast<const CRichTextCtrl*>(control.get()))
        {
            // The natural size is taken at the control's present width, so wrapped lines count.
            // With the padding of 4, a control 40 high may hold text up to 36 high.
            EXPECT_LE(text->GetNaturalSize(rect.width).value().height, rect.height - kRichTextPadding) << "is cut off";
        }
        for (const CControl* other : seen)
            EXPECT_TRUE(rect.Intersect(other->GetRect()).IsEmpty()) << "covers " << other->Name() << TextOf(other);
        // Added after the comparison, or the control would be found to cover itself.
        seen.push_back(control.get());
    }
}

// GoogleTest makes a new fixture for each test and language, so what one test changes in `state_`
// doesn't reach the next.
class Looks : public InEachLanguage
{
protected:
    static void Photograph(HWND window, std::wstring_view name, Pixels pixels = Pixels::OfWindow)
    {
        // The language is part of the file name so that the runs in different languages don't
        // replace each other's pictures.
        const std::wstring file = Format(L"%s_%s", name, Language());
        // The lambda refers to locals of this function, so it has to be finished before the
        // function returns.
        OnWindowThread([&] { SaveScreenshot(window, file, pixels); });
    }

    // A failed check doesn't stop the picture from being saved, so there is something to look at
    // when a layout is wrong.
    static void Examine(const Screen& screen, std::wstring_view name)
    {
        screen.Inspect([&](CPane& pane) {
            // GoogleTest keeps traces per thread. Set inside the lambda, this one holds on
            // whichever thread runs the checks.
            SCOPED_TRACE(ToUtf8String(name));
            ExpectTidy(pane);
        });
        Photograph(screen.Frame(), name);
    }

    /// Once the pane is `ready`, when that is given.
    static void LookAt(std::wstring_view name, std::wstring_view layout, const std::function<void(CExtraFrame&&)>& show,
                       const std::function<bool(CPane&)>& ready = {})
    {
        // The first function stays in its call for as long as the window is open; the second works
        // on the window meanwhile and has to close it, or the first wouldn't return.
        PlayBeside([&] { show(CExtraFrame()); },
                   [&] {
                       const Screen screen(layout);
                       // Without `ready` the test is true at once and nothing is waited for. With
                       // it, the pane is polled through Inspect. A wait that runs out is reported,
                       // but the window is still examined and closed.
                       EXPECT_TRUE(!ready || Await([&] {
                           bool is_ready = false;
                           screen.Inspect([&](CPane& pane) { is_ready = ready(pane); });
                           return is_ready;
                       }));
                       Examine(screen, name);
                       screen.CloseBySystem();
                   });
    }

    static void LookAtPopups(std::wstring_view suffix);

    // Starting point for the folder windows: a download of 3 GB, an install of 12 GB, and a
    // download path meant to be too long for its box, to try out how the layouts cope.
    SetupState state_{.kind = SetupKind::Fits,
                      .user_folder = true,
                      .download_size = 3 * kGigabyte,
                      .required_size = 12 * kGigabyte,
                      .install_path = L"C:\\Zorun\\Sample Game",
                      .download_path =
                          L"C:\\A folder with a name that is far too long for its box\\and another\\Download",
                      .install_folder_name = L"Sample Game"};
};

// The language serves as the last part of the test's name, as in In/Looks.MessageBoxes/en.
// GoogleTest accepts just letters, digits and underscores there, so a value such as "en-US" would
// need converting first.
INSTANTIATE_TEST_SUITE_P(In, Looks, testing::Values("en", "ko"), [](const auto& test) { return test.param; });

TEST_P(Looks, MessageBoxes)
{
    const std::tuple<const wchar_t*, Text, Buttons, Look> boxes[] = {
        {L"box_cancel", Text::CancelInstallQuestion, Buttons::LeaveOrStay, Look::Notice},
        {L"box_start", Text::StartGameNowQuestion, Buttons::StartOrClose, Look::Notice},
        {L"box_folder", Text::ReplaceDownloadFolderQuestion, Buttons::OkCancel, Look::Notice},
        {L"box_running", Text::PatchGameRunning, Buttons::Ok, Look::Error},
        {L"box_serial", Text::CodeSerialMismatch, Buttons::Ok, Look::Plain},
        {L"box_entries", Text::CodeTooManyWrongEntries, Buttons::YesNo, Look::Plain},
    };
    for (const auto& [name, text, buttons, look] : boxes)
    {
        // The install path comes first and the download path second, and the texts have to take
        // them in that order. The second is the overlong one, so a text that shows it is tried
        // with a long line too.
        const std::wstring html = Format(LoadString(text), state_.install_path, state_.download_path);
        LookAt(name, kBox, [&](CExtraFrame&& frame) { frame.ShowMessageBox(html, buttons, look); });
    }
    LookAt(L"box_error", kBox, [](CExtraFrame&& frame) {
        // The answer is dropped, since the box is closed by the system and its look is what
        // counts.
        static_cast<void>(frame.ShowFailure({.detail = 12029,
                                             .result = ErrorResult::WriteSharedRoot,
                                             .stage = Stage::Downloading,
                                             .code = ErrorCode::Download}));
    });
}

// The steps share `state_` and `machine_` and build on each other without a reset between them.
// Moving a step changes what the later ones show.
TEST_P(Looks, BeforeAnInstall)
{
    // While the terms' server is silent, the window shows with its agree button disabled.
    const std::wstring terms = sandbox::Serve(L"/terms.html", "<p>Be nice.</p>");
    // Has to stay in force until the window has been photographed. Cleared sooner, the page could
    // load and enable the button before it is seen disabled.
    sandbox::Inject(L"/terms.html", L"silence");
    LookAt(
        L"terms_waiting", L"qel_pane_policyterms", [&](CExtraFrame&& frame) { frame.ShowStipulation(terms); },
        [](CPane& pane) {
            // A button that can't be found counts as not ready, so polling goes on until the wait
            // runs out.
            const auto* agree = pane.FindChild<CButtonCtrl>(L"btn_stipulation_agree");
            return agree && agree->GetState() == ButtonState::Disabled;
        });
    sandbox::ClearFaults();
    // Even an address that can't be reached ends with ShowsPage being true; waiting for it keeps
    // the picture from being taken too early. The cast is unchecked and relies on this layout
    // belonging to a CExtraPaneStipulation.
    LookAt(
        L"terms", L"qel_pane_policyterms", [](CExtraFrame&& frame) { frame.ShowStipulation(sandbox::kDeadUrl); },
        [](CPane& pane) { return static_cast<const CExtraPaneStipulation&>(pane).ShowsPage(); });
    for (const auto& [name, warning] :
         {std::pair(L"needs_windows", SpecWarning{.os_version = 0x000B'0000'0000'0000, .x64_only = true}),
          std::pair(L"needs_directx", SpecWarning{.kind = SpecWarning::Kind::DirectX, .dx_version = 12})})
        LookAt(name, L"qel_pane_spec_warning", [&](CExtraFrame&& frame) { frame.ShowSpecWarning(warning); });

    // Holds `state_` by reference, so every use below shows the state as it is at that moment, not
    // as it is here.
    const auto show_folders = [&](CExtraFrame&& frame) { frame.ShowSetupPath(state_, nullptr); };
    machine_.free_space = 13 * kGigabyte;
    LookAt(L"folder", kFolderPane, show_folders);

    // While the sizes are still to come from the server.
    SetupState waiting = state_;
    waiting.sizes_settled = false;
    // Shared with the function below, which may still be waiting on another thread when this scope
    // is left.
    const auto come = std::make_shared<Event>();
    // The function can't return sizes until `come` is set, which keeps the window in its waiting
    // state for as long as the picture takes.
    waiting.sizes_to_come = SizesToCome(Pending<InstallSizeInfo>::Start([come] {
                                            come->Wait();
                                            return InstallSizeInfo{};
                                        }),
                                        std::function([](const InstallSizeInfo& sizes) { return sizes; }));
    LookAt(L"folder_sizes_to_come", kFolderPane, [&](CExtraFrame&& frame) { frame.ShowSetupPath(waiting, nullptr); });
    // Lets the waiting function end. Without this it would wait forever.
    come->Set();
    state_.companion_option = true;
    state_.user_folder = false;
    LookAt(L"folder_companion", kFolderPane, show_folders);
    state_.kind = SetupKind::ChooseBothFolders;
    state_.user_folder = true;
    // Written out instead of using LookAt because the same window is photographed twice, the
    // second time with its help layer open. Settle comes between the click and the second look so
    // that the layer is there.
    PlayBeside([&] { show_folders(CExtraFrame()); },
               [] {
                   const Screen pane(kFolderPane);
                   Examine(pane, L"folders_companion");
                   pane.Click(L"btn_help");
                   pane.Settle();
                   Examine(pane, L"folders_help");
                   pane.Click(L"btn_layer_close");
                   pane.CloseBySystem();
               });
    state_.companion_option = false;
    LookAt(L"folders", kFolderPane, show_folders);

    // Replaces the machine's drives with a made-up list, so the picture doesn't depend on the
    // computer running the test. Seven letters give seven drives, and `drive_count` is taken from
    // the list to match.
    machine_.drives.emplace();
    for (const wchar_t letter : std::wstring_view(L"CDEFGHI"))
        machine_.drives->push_back({letter, DRIVE_FIXED});
    state_.drive_count = static_cast<uint32_t>(machine_.drives->size());
    state_.kind = SetupKind::NoRoom;
    LookAt(L"no_room", L"qel_pane_hddlack", show_folders);
    state_.kind = SetupKind::NoRoomForDownload;
    LookAt(L"no_room_download", L"qel_pane_hddlack", show_folders);
}

TEST_P(Looks, Notices)
{
    LookAt(L"no_room_patch", L"qel_pane_patch_drivelack", [](CExtraFrame&& frame) {
        frame.ShowPatchDriveLack({{L'C', 3 * kGigabyte}, {L'D', 700 * kMiB}});
    });

    GameMaintenanceInfo maintenance{.start_time = L"2026-03-05 06:00"};
    // Takes `maintenance` by reference: the first picture has a start time alone, the second also
    // the end and the reason set in between.
    const auto show_maintenance = [&](CExtraFrame&& frame) { frame.ShowGameMaintenance(maintenance); };
    LookAt(L"maintenance", L"qel_pane_game_maintenance", show_maintenance);
    maintenance.end_time = L"2026-03-05 10:00";
    // Korean and English stand in one text, so both scripts and their wrapping are seen together
    // whatever the language of the window.
    maintenance.reason =
        L"새 시즌을 준비하고 있습니다. The servers are being moved, and a new season is being prepared.";
    LookAt(L"maintenance_reason", L"qel_pane_game_maintenance", show_maintenance);

    LookAt(L"recover", L"qel_pane_recover_notice",
           [](CExtraFrame&& frame) { frame.ShowRecoverNotice(L"Sample Game"); });
    LookAt(L"recover_found", L"qel_pane_recover_confirm",
           [&](CExtraFrame&& frame) { frame.ShowRecoverConfirm(L"Sample Game", state_.download_path); });
}

TEST_P(Looks, Login)
{
    const LoginContext login{L"passport", game_.GameCode()};
    PlayBeside([&] { static_cast<void>(CExtraFrame().ShowVopass(login, L"machine")); },
               [] {
                   const Screen pane(kCodePane);
                   Examine(pane, L"code");
                   // Plays the server's reply to a wrong code while the pane is open. The reply
                   // arrives in its own time, hence the wait for 8086 to show before the second
                   // picture.
                   sandbox::Call("answer_one_time_code", {{L"returncode", 3}, {L"otpcode", 8086}});
                   pane.AwaitText(L"txt_vopass_code", L"8086");
                   Examine(pane, L"code_wrong");
                   pane.CloseBySystem();
               });
    LookAt(L"code_confirmed", L"qel_pane_vopass_complete", [](CExtraFrame&& frame) { frame.ShowVopassComplete(); });
    LookAt(L"registered", L"qel_pane_registeredpc", [](CExtraFrame&& frame) { frame.ShowRegisteredPC(); });
    LookAt(L"locked_out", L"qel_pane_otp_alert", [&](CExtraFrame&& frame) { frame.ShowOtpAlert(login); });
    LookAt(L"token_error", L"qel_pane_execution_token_error_alert",
           [](CExtraFrame&& frame) { frame.ShowExecutionTokenErrorAlert(); });
    LookAt(L"restricted", L"qel_pane_game_restriction_alert", [&](CExtraFrame&& frame) {
        frame.ShowGameRestrictionAlert(login,
                                       L"본인 확인이 필요한 계정입니다.\r\nThis account has to be verified first.",
                                       GameRestrictionKind::SelfCertification);
    });
}

TEST_P(Looks, AnInstall)
{
    // 2900 of 5120 MiB is about 56.6 percent. The percentage isn't worked out by the window here
    // but given as 57, which is what the text is awaited as.
    constexpr InstallProgress kHalfWay{5 * kGigabyte, 2900 * kMiB, 57, 570, Stage::Downloading};
    ScriptedInstall install(game_, nullptr);
    PlayBeside([&] { CMainFrame().ShowInstall(install, {}); },
               [&] {
                   const Screen window(kMainPane);
                   // The install moves on when the test tells it to. After each step a text
                   // belonging to that step is awaited, since the window may still show the one
                   // before.
                   install.SetPhase(InstallPhase::Prerequisites);
                   window.AwaitText(L"txt_headermsg", LoadString(Text::InstallPrerequisites));
                   Examine(window, L"install_prerequisites");
                   install.Advance(kHalfWay);
                   window.AwaitText(L"txt_percentage", L"57%");
                   Examine(window, L"install");
                   install.SetPhase(InstallPhase::CompanionApp);
                   // The progress is still the half-way one; it is the phase that makes the window
                   // show 99%.
                   window.AwaitText(L"txt_percentage", L"99%");
                   Examine(window, L"install_companion");
                   install.SetPhase(InstallPhase::Completed);
                   window.AwaitText(L"txt_completemsg", LoadString(Text::GameInstalled));
                   Examine(window, L"install_done");
                   window.CloseBySystem();
               });

    // The install was left completed by the window above, so it is put back to half way before the
    // small window shows it.
    install.Advance(kHalfWay);
    PlayBeside([&] { CMiniFrame().ShowInstall(install, true); },
               [&] {
                   const Screen window(kMiniPane);
                   window.AwaitText(L"txt_size", L"2900MB  |  5120MB");
                   Examine(window, L"mini");
                   install.Fail({.result = ErrorResult::WriteFile, .stage = Stage::Downloading});
                   // Waits for the error box to come up, so the small window is pictured in its
                   // failed state. Closing the box is enough to end the showing; the small window
                   // isn't closed separately.
                   const Screen box(kBox);
                   Examine(window, L"mini_failed");
                   box.CloseBySystem();
               });
}

TEST_P(Looks, APatch)
{
    // Runs before a patch is published, so the window comes up with a refusal and ShowPatch
    // reports failure once it is closed.
    PlayBeside([&] { EXPECT_TRUE(ShowPatch().IsFailed()); },
               [] {
                   const Screen window(kMainPane);
                   Examine(window, L"patch_refused");
                   window.Click(L"btn_close_2");
               });

    PublishStalledPatch();
    const std::wstring page = sandbox::Serve(
        L"/news.html",
        "<body style='padding: 24px'><h1>Season two</h1><p>A game's own page, at its own size.</p></body>");
    PlayBeside(
        [&] {
            EXPECT_TRUE(ShowPatch({page, {560, 200}}).IsDone());
        },
        [] {
            const Screen window(kMainPane);
            // The stalled patch stops at 1 of 2 MB, which gives a steady picture. Clearing the
            // faults afterwards lets it run to its end, and the window then goes without being
            // closed by the test.
            window.AwaitText(L"txt_size", L"1MB  |  2MB");
            Examine(window, L"patch");
            sandbox::ClearFaults();
        });
}

// These popups are reached by their bare window handle, so they are photographed but not put
// through ExpectTidy.
void Looks::LookAtPopups(std::wstring_view suffix)
{
    // Amounts in gigabytes, megabytes and kilobytes, to see how each size is written. The patch
    // popup gets the first drive alone, the install popup all three.
    const DriveSpaceEntry drives[] = {{L'C', 3 * kGigabyte}, {L'D', 700 * kMiB}, {L'E', 12 * kKiB}};
    const Failure error{
        .result = ErrorResult::WriteSharedRoot, .stage = Stage::Downloading, .code = ErrorCode::Download};
    const std::pair<const wchar_t*, std::function<bool()>> popups[] = {
        {L"error", [&] { return ShowCustomPopupError(nullptr, GetErrorMessage(error), GetErrorCodeText(error), {}); }},
        {L"message", [] { return ShowCustomPopupMessage(nullptr, LoadString(Text::PatchGameRunningPopup)); }},
        {L"patch", [&] { return ShowCustomPopupPatchDiskLack(nullptr, std::span(drives).first(1)); }},
        {L"install", [&] { return ShowCustomPopupInstallDiskLack(nullptr, 15 * kGigabyte, drives); }},
    };
    for (const auto& [name, show] : popups)
    {
        EXPECT_TRUE(Play(show, [&] {
            const HWND popup = AwaitPopup();
            // A white pixel near the corner tells that the popup has been painted. The picture is
            // copied from the screen and would otherwise show what was there before.
            EXPECT_TRUE(Await([&] { return ColorOnScreen(ToScreen(popup, {5, 5})) == RGB(255, 255, 255); }));
            Photograph(popup, Format(L"popup_%s%s", name, suffix), Pixels::OfScreen);
            // Posted, not sent, so this side doesn't wait for the popup to handle it. Closing this
            // way still has to make the popup's function return true.
            PostMessageW(popup, WM_CLOSE, 0, 0);
        }));
    }
}

TEST_P(Looks, Popups)
{
    LookAtPopups(L"");
}

TEST_P(Looks, PopupsWithTheFontFile)
{
    // Has to come before the popups are shown. The suffix gives names such as popup_error_font, so
    // these pictures stay apart from those made with another suffix.
    InstallPopupFont();
    LookAtPopups(L"_font");
}

} // namespace
} // namespace qel::test

/*
 * Opens message boxes and notices, closes them by click, key, system command or from outside, and
 * checks the answer that comes back. Mostly, Play runs a function that shows a window and stays in
 * that call, while a second function finds the window by its layout through Screen and acts on it;
 * the answer is then what Play returns. Pages the windows open are gathered by Opened() over a
 * whole test, so its checks also cover the steps before them. One test puts a companion link in
 * place of the windows and calls the frames directly, as nothing has to be closed.
 */
#include "windows/windows_fixture.h"

#include "services/companion/companion.h"
#include "windows/panes/alert_panes.h"

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using MessageBoxes = WindowsTest;

constexpr std::wstring_view kAgree = L"btn_stipulation_agree";

TEST_F(MessageBoxes, EachStyleAnswersEachWayOfClosingIt)
{
    using Clicks = std::map<std::wstring, Answer>;
    // Maps a style to its buttons and the answer each gives. The table is used twice: to click the
    // buttons, and to check that a style shows its own buttons and none of the others.
    const std::pair<Buttons, Clicks> styles[] = {
        {Buttons::Ok, {{L"btn_confirm_only", Answer::Confirm}}},
        {Buttons::OkCancel, {{L"btn_confirm", Answer::Confirm}, {L"btn_cancel", Answer::Cancel}}},
        {Buttons::YesNo, {{L"btn_yes", Answer::Confirm}, {L"btn_no", Answer::Cancel}}},
        {Buttons::ErrorPage, {{L"btn_redirection_page", Answer::Confirm}}},
        {Buttons::StartOrClose, {{L"btn_game_start", Answer::Confirm}, {L"btn_game_close", Answer::CloseGame}}},
        {Buttons::None, {}},
        {Buttons::LeaveOrStay, {{L"btn_black_yes", Answer::Confirm}, {L"btn_green_no", Answer::Cancel}}},
    };
    for (const auto& [style, clicks] : styles)
    {
        SCOPED_TRACE(ToNumber(style));
        // Opens a new box for each call, with an event of its own that can take the box back. The
        // event is declared outside Play so that it outlives the box that watches it.
        const auto answer = [&](const std::function<void(const Screen&, const Event&)>& act) {
            const Event withdrawn;
            return Play([&] { return CExtraFrame().ShowMessageBox(L"Well?", style, Look::Notice, withdrawn.Handle()); },
                        [&] { act(Screen(kBox), withdrawn); });
        };

        for (const auto& [button, wanted] : clicks)
            EXPECT_EQ(answer([&](auto& box, auto&) { box.Click(button); }), wanted) << button;
        // Enter confirms in all styles, even in Buttons::None, which has no button to stand for
        // it.
        EXPECT_EQ(answer([](auto& box, auto&) { box.Press(VK_RETURN); }), Answer::Confirm);
        // Escape and a close by the system cancel even where the style has another way to refuse:
        // StartOrClose gives CloseGame for its button, but Cancel here.
        EXPECT_EQ(answer([](auto& box, auto&) { box.Press(VK_ESCAPE); }), Answer::Cancel);
        EXPECT_EQ(answer([](auto& box, auto&) { box.CloseBySystem(); }), Answer::Cancel);
        // Nobody touches the box; setting the event closes it, and that must not pass for consent.
        EXPECT_EQ(answer([](auto&, auto& withdrawn) { withdrawn.Set(); }), Answer::Cancel);

        const auto count_buttons_and_close = [&](const Screen& box, const Event&) {
            for (const auto& other : styles)
            {
                // Works because no button name occurs in two styles. If styles came to share a
                // button, comparing the style alone would call it wrongly shown.
                for (const auto& click : other.second)
                    EXPECT_EQ(box.Shows(click.first), other.first == style) << click.first;
            }
            box.Click(L"btn_close");
        };
        EXPECT_EQ(answer(count_buttons_and_close), Answer::Cancel);
    }

    // The boxes were given no failure, so the page is the one for a default Failure. The ErrorPage
    // style was opened six times in the loop: click, Enter, Escape, system close, withdrawal and
    // the close button. Two of those may open the page.
    const std::wstring help_page = GetErrorPageUrl(Failure());
    EXPECT_THAT(Opened(), ElementsAre(help_page, help_page)) << "by the button and by Enter, and by nothing else";
}

TEST_F(MessageBoxes, OnlyTheOfferedButtonOpensTheHelpPage)
{
    // `change` alters the pane of the open box before `act` uses it, so the box answers from what
    // it shows at that moment, not from how it was built.
    const auto confirm = [&](const std::function<void(CPane&)>& change, const std::function<void(const Screen&)>& act) {
        return Play([] { return CExtraFrame().ShowMessageBox(L"Failed.", Buttons::ErrorPage); },
                    [&] {
                        const Screen box(kBox);
                        box.Inspect(change);
                        act(box);
                    });
    };
    // As a layout of its own might have it: the help button hidden, an ordinary one in its place.
    const auto without_help = [](CPane& pane) {
        pane.FindChild(L"btn_redirection_page")->Show(false);
        pane.FindChild(L"btn_confirm")->Show(true);
    };
    const auto press_enter = [](const Screen& box) { box.Press(VK_RETURN); };

    // The style is still ErrorPage and the answer still Confirm, but with the help button hidden
    // no page may open, neither by Enter nor by the ordinary button.
    EXPECT_EQ(confirm(without_help, press_enter), Answer::Confirm);
    EXPECT_EQ(confirm(without_help, [](const Screen& box) { box.Click(L"btn_confirm"); }), Answer::Confirm);
    EXPECT_THAT(Opened(), IsEmpty());

    EXPECT_EQ(confirm([](CPane&) {}, press_enter), Answer::Confirm);
    // Counts from the start of the test: the one page comes from the unchanged box, and the two
    // changed ones added nothing.
    EXPECT_EQ(Opened().size(), 1);
}

TEST_F(MessageBoxes, TheOwnerWaitsAndABoxThatGoesWithItIsNoConsent)
{
    Window owner;
    ASSERT_TRUE(owner.Create({.name = L"Owner"}, {.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE}));
    const auto ask = [&] { return CExtraFrame(owner.Handle()).ShowMessageBox(L"Delete it?", Buttons::YesNo); };

    Play(ask, [&] {
        const Screen box(kBox);
        // Checked while the box is open: the owner must not take input until it is answered. That
        // it is enabled again can be seen only after Play has returned.
        EXPECT_FALSE(IsWindowEnabled(owner.Handle()));
        box.Click(L"btn_yes");
    });
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));

    const auto destroy_owner = [&] {
        // Waits for the box to be there; otherwise the owner could go before it has anything to
        // take with it.
        const Screen box(kBox);
        // Windows lets a window be destroyed only by the thread that made it, so this can't be
        // done directly from the acting side. Destroying an owner destroys the windows it owns,
        // the box among them, with no button pressed.
        OnWindowThread([&] { owner.Destroy(); });
    };
    EXPECT_EQ(Play(ask, destroy_owner), Answer::Cancel);
}

TEST_F(MessageBoxes, AnAnswerReachesItsOwnFrameWhateverTheOrderOfClosing)
{
    // Starts with a value the code below never assigns, so the last check fails if the inner
    // window's answer doesn't arrive.
    Answer inner = Answer::CloseGame;
    const Answer outer = Play([] { return CExtraFrame().ShowMessageBox(L"Outer", Buttons::YesNo); },
                              [&] {
                                  const Screen box(kBox);
                                  // Showing the inner notice blocks its caller until the notice
                                  // closes. A thread of its own takes that wait, leaving this one
                                  // free to work both windows.
                                  Thread opener;
                                  ASSERT_TRUE(opener.Start([&] {
                                      OnWindowThread([&] {
                                          const RecoverChoice choice = CExtraFrame().ShowRecoverNotice(L"Inner");
                                          inner = choice == RecoverChoice::Search ? Answer::Confirm : Answer::Cancel;
                                      });
                                  }));
                                  const Screen notice(L"qel_pane_recover_notice");
                                  box.Click(L"btn_yes");
                                  // The outer box has to be gone before the inner notice is
                                  // answered. That is the awkward order: the inner call sits on
                                  // top of the outer one on the window thread, so the outer answer
                                  // must be kept until the inner call has ended.
                                  box.AwaitClosed();
                                  notice.Click(L"btn_cancel");
                              });
    EXPECT_EQ(outer, Answer::Confirm);
    EXPECT_EQ(inner, Answer::Cancel);
}

TEST_F(MessageBoxes, GrowWithTheirTextWithinLimits)
{
    // Measures the whole frame, borders included, and does so before closing it, as the handle is
    // no use afterwards.
    const auto size_for = [](const std::wstring& html) {
        Size size;
        PlayBeside([&] { CExtraFrame().ShowMessageBox(html); },
                   [&] {
                       const Screen box(kBox);
                       size = WindowRect(box.Frame()).Extent();
                       box.CloseBySystem();
                   });
        return size;
    };
    EXPECT_TRUE((size_for(L"Hi") == Size{430, 200}));
    // Five lines against four: one more line makes the box 22 higher. Taking the difference leaves
    // out the margins and buttons, which are the same in both.
    EXPECT_EQ(size_for(L"1\r\n2\r\n3\r\n4\r\n5").height - size_for(L"1\r\n2\r\n3\r\n4").height, 22);

    // A word of 400 letters has no place to break. The width stops at 517 and the box gets higher
    // instead, so the word is split over several lines.
    const Size long_word = size_for(std::wstring(400, L'x'));
    EXPECT_EQ(long_word.width, 517);
    EXPECT_GT(long_word.height, 200);
}

/// Shows nothing beside `show`; any window that comes counts, and is closed.
int WindowsShownBy(const std::function<void()>& show, std::wstring_view layout)
{
    int shown = 0;
    PlayBeside(show, [&] {
        // Ends when no window turns up within Await's time. A result of 0 therefore costs one full
        // wait, and a window that comes later than that isn't counted.
        while (Await([&] { return FindFrame(layout) != nullptr; }))
        {
            ++shown;
            const Screen window(layout);
            window.CloseBySystem();
            // Without this wait the next round could find the same window still closing and count
            // it twice.
            window.AwaitClosed();
        }
    });
    return shown;
}

TEST_F(MessageBoxes, TheCompanionAppAnswersInPlaceOfAWindow)
{
    // Static because a local class can't use the ordinary local variables of the function around
    // it. The companion writes down here what it was asked.
    static CompanionQuestion asked;
    static std::vector<uint64_t> sizes_needed;
    static std::vector<std::vector<SizeShortage>> shortages;
    static bool takes_shortages = true;
    struct Answering final : CompanionLink
    {
        bool IsConnected() const override { return true; }
        std::optional<Answer> Ask(const CompanionQuestion& question) override
        {
            // Keeps the question for the checks below and answers Cancel, so that a Confirm can't
            // have come from here.
            asked = question;
            return Answer::Cancel;
        }
        std::optional<Answer> AskSpecWarning(const SpecWarning&) override { return Answer::Confirm; }
        bool ReportDiskSpaceNeeded(uint64_t required_bytes) override
        {
            sizes_needed.push_back(required_bytes);
            return true;
        }
        bool ReportDiskShortage(const std::vector<SizeShortage>& drives) override
        {
            // Noted before the reply, so a report that the companion turns down is in the list as
            // well.
            shortages.push_back(drives);
            return takes_shortages;
        }
    };
    static Answering companion;
    // From here on the frames are called without anyone to close a window. If one came up in a
    // plain call such as the next, the test would hang.
    SetCompanionLink(&companion);

    EXPECT_EQ(CExtraFrame().ShowMessageBox(L"Well?", Buttons::YesNo), Answer::Cancel);
    EXPECT_EQ(asked.html, L"Well?");
    EXPECT_EQ(asked.buttons, Buttons::YesNo);
    EXPECT_TRUE(CExtraFrame().ShowSpecWarning({}));
    // Recover comes back although Ask answers Cancel to whatever it is given.
    EXPECT_EQ(CExtraFrame().ShowRecoverConfirm(L"Game", folder_), RecoverChoice::Recover);

    // The download and the install, even where the window would name the download alone.
    for (const SetupKind kind : {SetupKind::NoRoom, SetupKind::NoRoomForDownload})
    {
        // 5,000,000,000 and 700 make 5,000,000,700 for both kinds. The sum doesn't fit in 32 bits,
        // so a size cut short on the way would be noticed.
        const SetupState state{.kind = kind, .download_size = 5'000'000'000, .required_size = 700};
        EXPECT_EQ(WindowsShownBy([&] { CExtraFrame().ShowHddLack(state); }, L"qel_pane_hddlack"), 0);
    }
    EXPECT_THAT(sizes_needed, ElementsAre(5'000'000'700u, 5'000'000'700u));

    // From a single byte to 2^40 bytes, to see that the amounts reach the companion unrounded and
    // whole.
    const std::vector<SizeShortage> lacking{{L'C', 1}, {L'D', 1ull << 40}};
    EXPECT_EQ(WindowsShownBy([&] { CExtraFrame().ShowPatchDriveLack(lacking); }, L"qel_pane_patch_drivelack"), 0);
    // Now the companion still gets the report but refuses it, so one window must show. Both
    // reports are in `shortages` at the end.
    takes_shortages = false;
    EXPECT_EQ(WindowsShownBy([&] { CExtraFrame().ShowPatchDriveLack(lacking); }, L"qel_pane_patch_drivelack"), 1)
        << "a companion that doesn't take it leaves it to the window";
    EXPECT_THAT(shortages, ElementsAre(lacking, lacking));
}

using Notices = WindowsTest;

TEST_F(Notices, EachFixedDriveKeepsItsRowOfTheListOfFreeSpace)
{
    // Neither Q: nor R: is there to tell its free space.
    machine_.drives = {{L'Q', DRIVE_FIXED}, {L'C', DRIVE_FIXED}, {L'R', DRIVE_FIXED}};
    // Reads the height of the list's box through Inspect and the frame's size from outside, then
    // hands both to `check` while the window is still open.
    const auto look = [&](const SetupState& state, const std::function<void(const Screen&, Size, int)>& check) {
        PlayBeside([&] { CExtraFrame().ShowHddLack(state); },
                   [&] {
                       const Screen pane(L"qel_pane_hddlack");
                       int box_height = 0;
                       pane.Inspect(
                           [&](CPane& root) { box_height = root.FindChild(L"rgn_hddlack1")->GetRect().height; });
                       check(pane, WindowRect(pane.Frame()).Extent(), box_height);
                       pane.CloseBySystem();
                   });
    };

    int one_row = 0;
    // Has to run first, as it sets `one_row` for the second look. The download path alone decides
    // the drive here, so the list has the one row for C:.
    look({.kind = SetupKind::NoRoomForDownload, .download_path = L"C:\\Downloads"},
         [&](const Screen& pane, Size frame, int box_height) {
             EXPECT_EQ(pane.TextOf(L"txt_drive_1"), L"Drive C:");
             EXPECT_TRUE(frame == Size(480, 303));
             one_row = box_height;
         });
    look({.kind = SetupKind::NoRoom, .drive_count = 3}, [&](const Screen& pane, Size frame, int box_height) {
        EXPECT_EQ(pane.TextOf(L"txt_drive_1"), L"");
        // C: is second in the list of drives and stays in the second row, though the rows around
        // it are empty. It doesn't move up.
        EXPECT_EQ(pane.TextOf(L"txt_drive_2"), L"Drive C:");
        EXPECT_EQ(pane.TextOf(L"txt_drive_3"), L"");
        // 281 for the rest of the frame and 22 a row: three rows make 347, and one row makes the
        // 303 seen above.
        EXPECT_TRUE(frame == Size(480, 3 * 22 + 281));
        EXPECT_EQ(box_height, one_row + 2 * 22);
    });
}

TEST_F(Notices, OnlyAClickGoesOnDespiteAWarning)
{
    const auto warn = [] { return CExtraFrame().ShowSpecWarning({.os_version = 0x000B'0000'0000'0000}); };
    constexpr std::wstring_view kWarning = L"qel_pane_spec_warning";
    EXPECT_TRUE(Play(warn, [&] { Screen(kWarning).Click(L"btn_ignore_and_continue"); }));
    // Enter must not go on past the warning, unlike in the message boxes, where it confirms.
    EXPECT_FALSE(Play(warn, [&] { Screen(kWarning).Press(VK_RETURN); }));
    EXPECT_THAT(Opened(), IsEmpty());

    // Opening the service page also closes the warning, and counts as not going on.
    EXPECT_FALSE(Play([] { return CExtraFrame().ShowSpecWarning({.kind = SpecWarning::Kind::DirectX}); },
                      [&] { Screen(kWarning).Click(L"btn_service_page"); }));
    EXPECT_THAT(Opened(), ElementsAre(sandbox::Url(L"/Download/GraphicDownload")));
}

TEST_F(Notices, TheTermsAreDeclinedOnlyAfterAQuestion)
{
    const std::wstring address = sandbox::Serve(L"/terms.html", "<p>Be nice.</p>");
    const auto show = [&] { return CExtraFrame().ShowStipulation(address); };
    // Escape doesn't close the terms but brings up a question, which is answered with `button`.
    // Settle gives the terms time to act on it before they are used again.
    const auto cancel_and_answer = [](std::wstring_view button) {
        const Screen terms(L"qel_pane_policyterms");
        terms.Press(VK_ESCAPE);
        Screen(kBox).Click(button);
        terms.Settle();
        return terms;
    };
    // The first answer means staying: the terms are still open and can be accepted as usual. The
    // second means leaving, and the showing ends without another click.
    EXPECT_EQ(Play(show, [&] { cancel_and_answer(L"btn_green_no").Click(kAgree); }), TermsAnswer::Accepted);
    EXPECT_EQ(Play(show, [&] { cancel_and_answer(L"btn_black_yes"); }), TermsAnswer::Declined);
}

TEST_F(Notices, TheTermsShowBeforeTheirServerAnswersAndTakeNoYesBeforeAPage)
{
    const std::wstring address = sandbox::Serve(L"/terms.html", "<p>Be nice.</p>");
    sandbox::Inject(L"/terms.html", L"silence");
    EXPECT_EQ(Play([&] { return CExtraFrame().ShowStipulation(address); },
                   [&] {
                       const Screen terms(L"qel_pane_policyterms");
                       EXPECT_FALSE(terms.IsEnabled(kAgree)) << "offers to agree to terms not yet shown";
                       terms.Press(VK_RETURN);
                       // Gives Enter time to take effect. Looking for the window straight away
                       // could find it merely because the key hadn't been handled yet.
                       terms.Settle();
                       EXPECT_TRUE(FindFrame(L"qel_pane_policyterms")) << "agreed to terms not yet shown";
                       // The server now answers, and the agree button must come alive by itself
                       // once the page is there.
                       sandbox::ClearFaults();
                       EXPECT_TRUE(Await([&] { return terms.IsEnabled(kAgree); }));
                       terms.Inspect([](CPane& pane) {
                           EXPECT_TRUE(static_cast<const CExtraPaneStipulation&>(pane).ShowsPage());
                       });
                       terms.Click(kAgree);
                   }),
              TermsAnswer::Accepted);
}

TEST_F(Notices, AFoundGameIsUsedSearchedForAgainOrGivenUp)
{
    for (const auto& [button, choice] : {std::pair(L"btn_recover_confirm", RecoverChoice::Recover),
                                         std::pair(L"btn_searching_folder", RecoverChoice::Search),
                                         std::pair(L"btn_recover_cancel", RecoverChoice::GiveUp)})
    {
        EXPECT_EQ(Play([&] { return CExtraFrame().ShowRecoverConfirm(L"Game", folder_); },
                       [&] { Screen(L"qel_pane_recover_confirm").Click(button); }),
                  choice);
    }
}

TEST_F(Notices, TheCountdownClosesItselfAndKeepsTheTick)
{
    // Nothing here closes the window, it is just ticked. The call returns when the countdown runs
    // out, and the tick must still be in the answer.
    EXPECT_EQ(Play([] { return CExtraFrame().ShowRegisteredPC(); },
                   [] { Screen(L"qel_pane_registeredpc").Click(L"chk_dontopen"); }),
              NoticeChoice::DontShowAgain);
    // Closed by Enter without a tick, the notice is to be shown again.
    EXPECT_EQ(Play([] { return CExtraFrame().ShowVopassComplete(); },
                   [] { Screen(L"qel_pane_vopass_complete").Press(VK_RETURN); }),
              NoticeChoice::ShowAgain);
}

} // namespace
} // namespace qel::test

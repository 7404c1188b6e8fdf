/*
 * Shows the launcher's popups and plays the user against them. Play runs the call that shows a
 * window together with a player callback, which finds that window and sends it clicks and keys.
 * The tests measure the client area, check what a click opens, make the popup impossible to create
 * so that the skinned box has to answer instead, and ask which font family the graphics end up
 * with.
 */
#include "windows/windows_fixture.h"

#include "games/launcher_environment.h"
#include "windows/popup/custom_popup.h"
#include "windows/popup/custom_popup_graphics.h"

namespace qel::test {
namespace {

// A FALSE answer to WM_NCCREATE makes CreateWindowEx fail, so no window can come from a class with
// this procedure.
LRESULT CALLBACK RefuseEverything(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

using Popup = WindowsTest;

TEST_F(Popup, IsAsTallAsWhatItDraws)
{
    const std::vector<DriveSpaceEntry> drives(7, {L'C', 1});
    // A line of text is 19 high: two lines give 184, the four lines in the centred blocks 222, and
    // the error's code one line more than the plain message, 203. The 900 characters inside the
    // title attribute must not count as text, so that case stays at 184.
    const std::pair<std::function<bool()>, Size> cases[] = {
        {[] { return ShowCustomPopupError(nullptr, L"1\r\n2", L"code", {}); }, {460, 203}},
        {[] { return ShowCustomPopupMessage(nullptr, L"1\r\n2"); }, {460, 184}},
        {[] { return ShowCustomPopupMessage(nullptr, L"<center>1<br>2</center><center>3\r\n4</center>"); }, {460, 222}},
        {[] { return ShowCustomPopupMessage(nullptr, L"<a title='" + std::wstring(900, L'x') + L"'>1</a>"); },
         {460, 184}},
        {[&] { return ShowCustomPopupPatchDiskLack(nullptr, std::span(drives).first(3)); }, {480, 322}},
        {[&] { return ShowCustomPopupInstallDiskLack(nullptr, 1, drives); }, {480, 360}},
    };
    for (const auto& [show, size] : cases)
    {
        EXPECT_TRUE(Play(show, [&] {
            const HWND popup = AwaitPopup();
            EXPECT_EQ(ClientRect(popup).width, size.width);
            EXPECT_EQ(ClientRect(popup).height, size.height);
            PostMessageW(popup, WM_CLOSE, 0, 0);
        }));
    }
}

TEST_F(Popup, TakesAWholeClickOnItsButtonAndHoldsItsOwnerMeanwhile)
{
    // Both points lie at the same height, so only x decides whether the button is hit.
    constexpr LPARAM kOnButton = MAKELPARAM(230, 136), kBeside = MAKELPARAM(20, 136);
    Window owner;
    ASSERT_TRUE(owner.Create({.name = L"Owner"}, {.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE}));

    const auto player = [&] {
        const HWND popup = AwaitPopup();
        const auto drag = [&](LPARAM from, LPARAM to) {
            SendMessageW(popup, WM_LBUTTONDOWN, 0, from);
            SendMessageW(popup, WM_LBUTTONUP, 0, to);
        };
        EXPECT_FALSE(IsWindowEnabled(owner.Handle()));
        // Neither a press that leaves the button nor one that only ends on it counts, and Escape
        // does nothing. SendMessageW returns after the popup has handled the message, so an empty
        // Opened() isn't just too early. The last drag still opens the page, which shows that the
        // popup outlived the others.
        drag(kOnButton, kBeside);
        drag(kBeside, kOnButton);
        SendMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(Opened().empty());
        drag(kOnButton, kOnButton);
    };
    EXPECT_TRUE(Play([&] { return ShowCustomPopupError(owner.Handle(), L"Oh", L"code", L"https://help/"); }, player));
    EXPECT_THAT(Opened(), testing::ElementsAre(L"https://help/"));
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
}

TEST_F(Popup, GivesWayToTheSkinnedBoxForAQuestionOrWhenItCannotBeMade)
{
    SetWebViewOnlyMode(true);
    const auto press_enter = [] { Screen(kBox).Press(VK_RETURN); };
    EXPECT_EQ(Play([] { return ShowMessageBox(Text::CancelPatchQuestion, Buttons::YesNo); }, press_enter),
              Answer::Confirm);

    // Another window class has taken the popup's name, and refuses to make windows.
    const WNDCLASSW squatter{
        .lpfnWndProc = RefuseEverything, .hInstance = GetModuleHandleW(nullptr), .lpszClassName = kPopupClass};
    ASSERT_TRUE(RegisterClassW(&squatter));
    EXPECT_EQ(Play([] { return ShowMessageBox(Text::PatchGameRunning); }, press_enter), Answer::Confirm);
    // With the class name taken, a failure has to come up in the skinned box, and the lack of room
    // in a pane of its own.
    PlayBeside([] { static_cast<void>(CExtraFrame().ShowFailure({.code = ErrorCode::Patch})); }, press_enter);
    PlayBeside(
        [] {
            CExtraFrame().ShowPatchDriveLack({{L'C', 1}});
        },
        [] { Screen(L"qel_pane_patch_drivelack").Press(VK_RETURN); });
}

TEST_F(Popup, UsesTheFontFileOnlyIfItHoldsTheFamily)
{
    const std::wstring path = GetFontFilePath(FontHome::CommonDataFolder);
    // Gives the family that the text format really uses. The name stays empty if Initialize fails,
    // so a bad or missing file has to lead to a working fallback, not to an error.
    const auto family = [](const std::wstring& file) {
        CustomPopupGraphics graphics;
        wchar_t name[LF_FACESIZE]{};
        if (graphics.Initialize(file))
            graphics.GetTextFormat(DWRITE_FONT_WEIGHT_NORMAL, 15)->GetFontFamilyName(name, LF_FACESIZE);
        return std::wstring(name);
    };

    Put(temp_ / L"junk.ttf", Noise(5000));
    EXPECT_EQ(family(temp_ / L"junk.ttf"), LoadString(Text::FontFace));
    EXPECT_EQ(family(temp_ / L"missing.ttf"), LoadString(Text::FontFace));
    InstallPopupFont();
    EXPECT_EQ(family(path), L"조룬기본체");
}

} // namespace
} // namespace qel::test

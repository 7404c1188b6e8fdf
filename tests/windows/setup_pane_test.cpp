#include "windows/windows_fixture.h"

#include "foundation/text/encoding.h"
#include "services/companion/companion.h"
#include "windows/panes/disk_space_panes.h"
#include "windows/panes/setup_pane.h"

#include <commctrl.h>

namespace qel::test {
namespace {

/// False unless the tree is open far enough to show an item of that name.
bool SelectInTree(HWND tree, std::wstring_view name)
{
    for (LRESULT at = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); at;
         at = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, at))
    {
        wchar_t text[MAX_PATH]{};
        TVITEMW item{
            .mask = TVIF_TEXT, .hItem = reinterpret_cast<HTREEITEM>(at), .pszText = text, .cchTextMax = MAX_PATH};
        if (SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && name == text)
            return SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, at);
    }
    return false;
}

class FolderPane : public WindowsTest
{
protected:
    FolderPane() { PutTree(temp_.Path(), planted_); }

    bool Show(const std::function<void(const Screen&)>& player)
    {
        return Play([&] { return CExtraFrame().ShowSetupPath(state_, [] { return false; }); },
                    [&] { player(Screen(kFolderPane)); });
    }

    static void PickInstallFolder(const Screen& screen, const std::wstring& folder)
    {
        screen.Inspect([&](CPane& pane) { static_cast<CExtraPaneSetup&>(pane).ChooseInstallFolder(folder); });
    }

    static void PickDownloadFolder(const Screen& screen, const std::wstring& folder)
    {
        screen.Inspect([&](CPane& pane) { static_cast<CExtraPaneSetup&>(pane).ChooseDownloadFolder(folder); });
    }

    Tree planted_{{L"old\\Download\\part.zip", "half a package"},
                  {L"old\\Download\\inner\\diary.txt", "dear diary"},
                  {L"old\\neighbour.txt", "keep"},
                  {L"new\\Download\\other.zip", "another game's"},
                  {L"Games\\Sample Game\\save.dat", "progress"}};
    const SetupState given_{.kind = SetupKind::ChooseBothFolders,
                            .user_folder = true,
                            .download_size = 100,
                            .required_size = 1000,
                            .install_path = folder_,
                            .download_path = temp_ / L"old\\Download",
                            .install_folder_name = L"Sample Game"};
    SetupState state_ = given_;
};

TEST_F(FolderPane, TheOldDownloadFolderGoesOnlyOnAYes)
{
    const std::function<void(const Screen&)> refusals[] = {
        [](const Screen& box) { box.Click(L"btn_cancel"); },
        [](const Screen& box) { box.Click(L"btn_close"); },
        [](const Screen& box) { box.Press(VK_ESCAPE); },
        [](const Screen& box) { box.CloseBySystem(); },
    };
    EXPECT_FALSE(Show([&](const Screen& pane) {
        PickDownloadFolder(pane, temp_ / L"new");
        for (const auto& refuse : refusals)
        {
            pane.Click(L"btn_confirm");
            const Screen box(kBox);
            refuse(box);
            box.AwaitClosed();
        }
        pane.Click(L"btn_confirm");
        const Screen box(kBox);
        pane.CloseBySystem(); // takes the open question along
    }));
    EXPECT_EQ(ReadTree(temp_.Path()), planted_);

    state_ = given_;
    EXPECT_FALSE(Show([&](const Screen& pane) {
        PickDownloadFolder(pane, temp_ / L"new");
        pane.Click(L"btn_cancel");
        Screen(kBox).Click(L"btn_black_yes");
    }));
    EXPECT_EQ(ReadTree(temp_.Path()), planted_);

    state_ = given_;
    EXPECT_TRUE(Show([&](const Screen& pane) {
        PickDownloadFolder(pane, temp_ / L"new");
        pane.Press(VK_RETURN);
        Screen(kBox).Click(L"btn_confirm");
    }));
    EXPECT_EQ(state_.download_path, temp_ / L"new\\Download");
    std::erase_if(planted_, [](const auto& file) { return file.first.starts_with(L"old\\Download"); });
    EXPECT_EQ(ReadTree(temp_.Path()), planted_);
}

TEST_F(FolderPane, EvenAYesSparesAFolderThatIsStillNeededOrTheSystems)
{
    const std::wstring profile_file = L"C:\\users\\player\\Documents\\thesis.txt";
    Put(profile_file, "years of work");

    const std::tuple<std::wstring, std::wstring, std::wstring> cases[] = {
        // The old download folder, and the picks for install and download
        {given_.download_path, temp_ / L"OLD\\download\\inner", temp_ / L"new"},
        {given_.download_path, temp_ / L"Games", temp_ / L"OLD\\download\\inner"},
        {temp_ / L"GAMES\\sample game", temp_ / L"Games", temp_ / L"new"},
        {L"C:\\users\\player\\Documents", temp_ / L"Games", temp_ / L"new"},
    };
    for (const auto& [old, install, download] : cases)
    {
        state_ = given_;
        state_.download_path = old;
        EXPECT_TRUE(Show([&](const Screen& pane) {
            PickInstallFolder(pane, install);
            PickDownloadFolder(pane, download);
            pane.Click(L"btn_confirm");
            Screen(kBox).Click(L"btn_confirm");
        }));
        EXPECT_EQ(ReadTree(temp_.Path()), planted_) << old << ", " << install << ", " << download;
    }
    EXPECT_TRUE(Exists(profile_file));

    // The same folder in other letters is no change, and nothing is asked.
    state_ = given_;
    EXPECT_TRUE(Show([&](const Screen& pane) {
        PickDownloadFolder(pane, temp_ / L"OLD");
        pane.Click(L"btn_confirm");
    }));
    EXPECT_EQ(ReadTree(temp_.Path()), planted_);
}

TEST_F(FolderPane, AnInstallAlwaysGetsAFolderOfItsOwn)
{
    const std::tuple<std::wstring, std::wstring, std::wstring> cases[] = {
        {L"Game", L"C:\\Games\\", L"C:\\Games\\Game"},
        {L"Game", L"C:\\Games\\Game", L"C:\\Games\\Game"},
        {L"Game", L"C:\\MyGame", L"C:\\MyGame\\Game"},
        {L"Game", L"C:", L"C:\\Game"},
        {L"Game", L"C:\\" + std::wstring(253, L'x'), folder_},
        {L"", L"C:\\Games", folder_},
        {L"..", L"C:\\Games\\Other", folder_},
    };
    for (const auto& [name, picked, wanted] : cases)
    {
        state_ = given_;
        state_.install_folder_name = name;
        Show([&](const Screen& pane) {
            PickInstallFolder(pane, picked);
            EXPECT_EQ(pane.TextOf(L"txt_install_folder"), wanted);
            pane.CloseBySystem();
        });
        EXPECT_EQ(state_.install_path, wanted);
    }
}

TEST_F(FolderPane, TheShellsDialogStartsAtTheParentFolder)
{
    state_.install_path = temp_ / L"new\\Another Name";
    EXPECT_TRUE(Show([&](const Screen& pane) {
        pane.Click(L"btn_install_folder");
        HWND dialog = nullptr;
        ASSERT_TRUE(Await([&] { return IsWindowVisible(dialog = FindWindowW(L"#32770", nullptr)); }));
        pane.Settle();
        EXPECT_TRUE(SelectInTree(FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr), L"new"));
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        pane.AwaitText(L"txt_install_folder", temp_ / L"new\\Sample Game");
        pane.Click(L"btn_confirm");
    }));
}

TEST_F(FolderPane, TheShortFormGivesWayWhenTheDownloadDoesNotFit)
{
    machine_.free_space = given_.required_size + given_.download_size; // must be more than is needed
    state_.kind = SetupKind::Fits;
    state_.companion_option = true;
    EXPECT_TRUE(Show([&](const Screen& short_form) {
        EXPECT_FALSE(short_form.Shows(L"txt_download_folder"));
        short_form.Click(L"chk_install_vint");
        short_form.Click(L"btn_confirm");
        short_form.AwaitClosed();

        const Screen long_form(kFolderPane);
        long_form.Click(L"btn_confirm");
        long_form.Settle();
        EXPECT_TRUE(long_form.Shows(L"img_enough_install_space_icon"));
        EXPECT_TRUE(long_form.Shows(L"img_not_enough_download_space_warning"));

        OnWindowThread([&] { ++*machine_.free_space; });
        long_form.Click(L"btn_confirm");
    }));
    EXPECT_EQ(state_.kind, SetupKind::ChooseBothFolders);
    EXPECT_FALSE(state_.companion_option) << "the tick that was taken away in the short form";
    EXPECT_EQ(state_.download_drive_free, machine_.free_space);
}

TEST_F(FolderPane, TheShortFormGivesWayOnceToTheLongOneOrToTheNoticeOfNoRoom)
{
    // The kind that a form starts with, the kind that it leaves behind as it closes, and the frames that follow.
    constexpr std::wstring_view kNotice = CExtraPaneHddLack::kLayout;
    const std::tuple<SetupKind, SetupKind, std::vector<std::wstring_view>> cases[] = {
        {SetupKind::ChooseBothFolders, SetupKind::Fits, {}},
        {SetupKind::Fits, SetupKind::Fits, {}},
        {SetupKind::Fits, SetupKind::NoRoom, {kNotice}},
        {SetupKind::Fits, SetupKind::ChooseBothFolders, {kFolderPane}},
    };
    for (const auto& [first, left, wanted] : cases)
    {
        state_ = given_;
        state_.kind = first;
        const auto recover_instead = [this, left] {
            state_.kind = left;
            return true;
        };
        std::vector<std::wstring_view> further;
        EXPECT_FALSE(Play([&] { return CExtraFrame().ShowSetupPath(state_, recover_instead); },
                          [&] {
                              const Screen form(kFolderPane);
                              form.Click(L"btn_recover_mode");
                              form.AwaitClosed();
                              while (Await([&] { return FindFrame(kFolderPane) || FindFrame(kNotice); }))
                              {
                                  const std::wstring_view next = FindFrame(kFolderPane) ? kFolderPane : kNotice;
                                  further.push_back(next);
                                  const Screen another(next);
                                  another.CloseBySystem();
                                  another.AwaitClosed();
                              }
                          }));
        EXPECT_EQ(further, wanted) << ToNumber(first) << " to " << ToNumber(left);
    }
}

TEST_F(FolderPane, TakesTheSizesWhenTheyComeAndAConfirmationWaitsForThem)
{
    machine_.free_space = 10'000;
    const struct
    {
        InstallSizeInfo sizes;
        bool confirmed;
        std::vector<std::wstring_view> further;
    } cases[] = {
        {{.download_bytes = 100, .required_bytes = 1000}, true, {}},
        {{.download_bytes = 100, .required_bytes = 1'000'000}, false, {CExtraPaneHddLack::kLayout}},
    };
    for (const auto& each : cases)
    {
        const auto come = std::make_shared<Event>();
        state_ = given_;
        state_.kind = SetupKind::Fits;
        state_.download_size = state_.required_size = 0;
        state_.sizes_settled = false;
        state_.sizes_to_come = SizesToCome(Pending<InstallSizeInfo>::Start([come, sizes = each.sizes] {
                                               come->Wait();
                                               return sizes;
                                           }),
                                           std::function([](const InstallSizeInfo& sizes) { return sizes; }));

        std::vector<std::wstring_view> further;
        EXPECT_EQ(Show([&](const Screen& pane) {
                      EXPECT_FALSE(pane.Shows(L"rtxt_install_space_tooltip")) << "no size to tell yet";
                      pane.Click(L"btn_confirm");
                      pane.Settle();
                      EXPECT_TRUE(FindFrame(kFolderPane));
                      come->Set();
                      pane.AwaitClosed();
                      if (Await([] { return FindFrame(CExtraPaneHddLack::kLayout) != nullptr; }))
                      {
                          further.push_back(CExtraPaneHddLack::kLayout);
                          Screen(CExtraPaneHddLack::kLayout).CloseBySystem();
                      }
                  }),
                  each.confirmed);
        EXPECT_EQ(further, each.further);
        EXPECT_EQ(state_.required_size, each.sizes.required_bytes);
        come->Set();
    }
}

TEST_F(FolderPane, PathsAreNoMarkupInTheQuestion)
{
    static std::wstring question;
    struct Answering final : CompanionLink
    {
        std::optional<Answer> Ask(const CompanionQuestion& asked) override
        {
            question = asked.html;
            return Answer::Confirm;
        }
    };
    static Answering companion;
    SetCompanionLink(&companion);
    EXPECT_TRUE(Show([&](const Screen& pane) {
        PickDownloadFolder(pane, L"C:\\R&amp;D");
        ShowWindow(pane.Frame(), SW_HIDE); // so that the question goes where it can be read
        pane.Press(VK_RETURN);
    }));
    EXPECT_THAT(ToUtf8String(question), testing::HasSubstr("C:\\R&amp;amp;D\\Download"));
}

} // namespace
} // namespace qel::test

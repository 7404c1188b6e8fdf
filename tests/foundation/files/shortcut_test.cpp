/*
 * Creates shortcuts to a file and to an address, then reads them back through the shell's own
 * interface or as text. The kind of target decides between a .lnk and a .url file.
 */
#include "foundation/files/shortcut.h"

#include "foundation/base/com.h"
#include "support/files.h"

#include <gmock/gmock.h>
#include <shlobj.h>

namespace qel::test {
namespace {

TEST(Shortcut, ToAFileStartsItInItsFolder)
{
    // Declared first so that it is destroyed last, after the COM pointer below has been released.
    const ComApartment com;
    const TempFolder folder;
    const std::wstring target = folder / L"Game\\Game.exe";
    Put(target, "");

    // A bare file name is refused, and the listing below shows that no "Bare" shortcut was left.
    EXPECT_FALSE(CreateShortcut(L"Game.exe", folder / L"Menu\\Bare", L"", L"", 0));
    // An extension that is already there is recognised in either case and not added twice.
    ASSERT_TRUE(CreateShortcut(target, folder / L"Menu\\Upper.LNK", L"", L"", 0));
    ASSERT_TRUE(CreateShortcut(target, folder / L"Menu\\Game", L"-fast", L"unused.ico", 2));
    EXPECT_THAT(ReadTree(folder / L"Menu"),
                testing::ElementsAre(testing::Key(L"Game.lnk"), testing::Key(L"Upper.LNK")));

    const auto link = ComPtr<IShellLinkW>::Create(CLSID_ShellLink);
    ASSERT_EQ(link.As<IPersistFile>()->Load((folder / L"Menu\\Game.lnk").c_str(), STGM_READ), S_OK);
    wchar_t text[MAX_PATH];
    int icon = 0;
    link->GetPath(text, MAX_PATH, nullptr, 0);
    EXPECT_EQ(text, target);
    link->GetWorkingDirectory(text, MAX_PATH);
    EXPECT_EQ(text, folder / L"Game");
    link->GetArguments(text, MAX_PATH);
    EXPECT_STREQ(text, L"-fast");
    link->GetIconLocation(text, MAX_PATH, &icon);
    // The link names the target as its icon file, not the "unused.ico" passed in, but keeps the
    // index 2.
    EXPECT_EQ(std::pair(std::wstring(text), icon), std::pair(target, 2));
}

TEST(Shortcut, ToAnAddressIsAnInternetShortcut)
{
    const ComApartment com;
    const TempFolder folder;
    ASSERT_TRUE(CreateShortcut(L"QEL://Game", folder / L"Menu\\Game", L"", L"", 0));
    EXPECT_THAT(Contents(folder / L"Menu\\Game.url"), testing::HasSubstr("URL=QEL://Game"));
    EXPECT_FALSE(CreateUrlShortcut(L"", folder / L"Empty", L"", L"", 0));
}

} // namespace
} // namespace qel::test

/*
 * Checks where data folders are placed and how `$Name$` tokens in paths expand. A root in the
 * registry overrides the usual place, and administrator rights decide between the shared and the
 * user's own shell folders. A folder that can't be had yields nullopt rather than a partial path.
 */
#include "foundation/base/scope_exit.h"
#include "foundation/files/folders.h"
#include "foundation/registry/registry.h"
#include "foundation/system/os_version.h"
#include "support/fake_machine.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace qel::test {
namespace {

TEST(Folders, DataLivesUnderTheSharedRootOrElseTheCompanyFolder)
{
    const std::wstring usual = LR"(C:\ProgramData\Zorun\QEL)";
    EXPECT_EQ(GetQELDataFolder(L"Zorun", IfMissing::Leave), usual);
    // Leave only works out the path and creates nothing.
    EXPECT_FALSE(Exists(usual));

    // An empty root would lead to the root of the current drive.
    ASSERT_TRUE(RegSetValueByPath(LR"(HKLM\SOFTWARE\Zorun\Shared)", L"", L""));
    EXPECT_EQ(GetQELDataFolder(L"Zorun", IfMissing::Create), usual);
    EXPECT_TRUE(Exists(usual));

    const TempFolder root;
    ASSERT_TRUE(RegSetValueByPath(LR"(HKLM\SOFTWARE\Zorun\Shared)", L"", root.Path()));
    EXPECT_EQ(GetCommonDataFolder(L"Zorun"), root / L"Common");
    // Unlike the call above, this one creates its folder without being asked.
    EXPECT_TRUE(Exists(root / L"Common"));

    Put(root / L"QEL", "a file in the way");
    // The file in the way doesn't matter while only the path is wanted; Create needs a real folder
    // and fails.
    EXPECT_EQ(GetQELDataFolder(L"Zorun", IfMissing::Leave), root / L"QEL");
    EXPECT_EQ(GetQELDataFolder(L"Zorun", IfMissing::Create), std::nullopt);
}

TEST(Folders, TokensExpandForTheUserAtHand)
{
    // Token names are case-sensitive: `$desktop$` stays as it is, while `$DeskTop$` expands
    // further down. The drive comes without a backslash, so the text after it has to bring one.
    EXPECT_EQ(ExpandPathTokens(LR"($SystemDrive$\Games;$SystemDrive$;$desktop$)"), LR"(C:\Games;C:;$desktop$)");
    EXPECT_EQ(ExpandPathTokens(L"$Windows$|$AppData$"), LR"(C:\windows|C:\ProgramData)");
    EXPECT_EQ(ExpandPathTokens(L"$MyDocument$"), GetShellFolder(CSIDL_PERSONAL).value());
    if (IsNativeX64())
    {
        EXPECT_EQ(ExpandPathTokens(L"$ProgramFiles$"), LR"(C:\Program Files (x86))");
    }

    FakeMachine machine;
    machine.administrator = true;
    EXPECT_EQ(ExpandPathTokens(L"$DeskTop$"), GetShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY).value());
    EXPECT_EQ(ExpandPathTokens(L"$ProgramMenu$"), GetShellFolder(CSIDL_COMMON_PROGRAMS).value());
    machine.administrator = false;
    EXPECT_EQ(ExpandPathTokens(L"$DeskTop$"), GetShellFolder(CSIDL_DESKTOPDIRECTORY).value());
    EXPECT_EQ(ExpandPathTokens(L"$ProgramMenu$"), GetShellFolder(CSIDL_PROGRAMS).value());
}

TEST(Folders, AFolderThatCannotBeHadFailsItsPath)
{
    constexpr wchar_t kDocuments[] =
        LR"(HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders\Personal)";
    const RegistryValue original = RegQueryValueByFullPath(kDocuments);
    // Puts the value back even when the ASSERT below ends the test, so that later lookups don't
    // get the missing drive.
    const ScopeExit restore([&] { RegSetValueByFullPath(kDocuments, original); });
    ASSERT_TRUE(RegSetValueByFullPath(kDocuments, LR"(Q:\unplugged)"));

    // Expanding to nothing would leave `\Game`, a folder at the root of the current drive, so the
    // whole text fails. A path without the token is unaffected.
    EXPECT_EQ(ExpandPathTokens(LR"($MyDocument$\Game)"), std::nullopt);
    EXPECT_EQ(ExpandPathTokens(LR"($SystemDrive$\Game)"), LR"(C:\Game)");
}

} // namespace
} // namespace qel::test

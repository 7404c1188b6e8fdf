/*
 * Makes sure that the recursive delete refuses system, shared and user folders however they are
 * spelt, yet removes a real game folder completely. Canary files are planted in the guarded
 * folders first and read back at the end, so damage shows even if a call reported failure. The
 * check and the delete are tested as a pair, since a path that fails IsDeletableFolder must be
 * refused by DeleteFolderTree too.
 */
#include "foundation/files/file.h"
#include "foundation/files/folders.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "foundation/text/system_text.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <shlobj.h>

namespace qel::test {
namespace {

using namespace std::string_literals;

// The 8.3 name is a second spelling of the same folder that shares little text with the long one.
std::wstring ShortNameOf(const std::wstring& path)
{
    return ReadSystemText([&](wchar_t* out, DWORD size) { return GetShortPathNameW(path.c_str(), out, size); }).value();
}

TEST(GuardedDelete, CanariesSurviveHostilePaths)
{
    const std::wstring programs = GetProgramFilesFolder();
    const std::wstring profile = GetShellFolder(CSIDL_PROFILE).value();
    const std::wstring documents = GetShellFolder(CSIDL_PERSONAL).value();
    const std::wstring menu = GetShellFolder(CSIDL_COMMON_PROGRAMS).value();
    // Lies beside the user's own profile, where the profiles of other users would be.
    const std::wstring neighbour = JoinPath(GetParentFolder(profile), L"neighbour");
    const std::wstring game = LR"(C:\Games\A)";
    const std::wstring guarded[] = {programs, documents, menu, neighbour, GetTempFolder().value(), game};
    for (const std::wstring& folder : guarded)
        Put(JoinPath(folder, L"canary"), "alive");
    // Makes the relative spellings below, such as `A` and `C:A`, lead to an existing folder with a
    // canary. Without this they might be refused merely because nothing is there.
    ASSERT_TRUE(SetCurrentDirectoryW(LR"(C:\Games)"));

    // clang-format off
    const std::wstring paths[] = {
        L"", L" ", L".", L"A", LR"(.\A)", L"C:", L"C:A", LR"(\)", LR"(\Games)",
        LR"(C:\)", L"c:/", LR"(C:\\)", LR"(C:\.)", LR"(C:\ )", LR"(C:\Games\..)", LR"(C:\missing\..\..)",
        LR"(\\?\C:\)", LR"(\\.\C:\Games)", LR"(\\localhost\C$)", LR"(\\localhost\C$\)",
        LR"(C:\*)", LR"(C:\Games\?)", LR"(C:\Games::$INDEX_ALLOCATION)", L"C:\\Games\\\0B"s,
        LR"(C:\Windows)", LR"(C:\Windows\System32)", LR"(C:\Program Files)", LR"(C:\ProgramData)",
        programs, programs + L"\\", programs + L".", programs + L" ", programs + LR"(\Game\..)",
        ToUpper(programs), ToForwardSlashes(programs), ShortNameOf(programs),
        profile, GetParentFolder(profile), neighbour, documents, menu, GetParentFolder(menu), GetTempFolder().value(),
    };
    // clang-format on
    for (const std::wstring& path : paths)
    {
        // An ASSERT, so that the delete below never runs on a path that the check has wrongly
        // accepted.
        ASSERT_FALSE(IsDeletableFolder(path)) << path;
        EXPECT_FALSE(DeleteFolderTree(path)) << path;
    }
    for (const std::wstring& folder : guarded)
        EXPECT_EQ(Contents(JoinPath(folder, L"canary")), "alive") << folder;
}

TEST(GuardedDelete, RemovesAGameWholeAndNothingBesideIt)
{
    const std::wstring company = JoinPath(GetProgramFilesFolder(), L"Company");
    const std::wstring game = JoinPath(company, L"Game");
    // "Game 2" begins with the name of the deleted folder, so a comparison by bare prefix would
    // take it along.
    PutTree(company, {{LR"(Game\a\b\locked)", "x"}, {LR"(Game\.hidden)", "x"}, {LR"(Game 2\canary)", "alive"}});
    // Windows refuses to delete read-only files and folders, so the attribute has to be cleared on
    // the way.
    for (const wchar_t* name : {LR"(a\b\locked)", LR"(a\b)"})
        ASSERT_TRUE(SetFileAttributesW(JoinPath(game, name).c_str(), FILE_ATTRIBUTE_READONLY));

    // The names of 240 and 100 characters together exceed MAX_PATH, which is why the test needs
    // the `\\?\` prefix to create them. The delete is given the plain path and has to cope by
    // itself.
    const std::wstring deep = JoinPath(LR"(\\?\)" + game, std::wstring(240, L'd'));
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    // The temporary File closes at the end of the statement; a handle left open could block the
    // delete.
    ASSERT_TRUE(File::Open(JoinPath(deep, std::wstring(100, L'f')), File::Mode::Create));

    EXPECT_TRUE(DeleteFolderTree(game + L"\\"));
    EXPECT_FALSE(Exists(game));
    EXPECT_EQ(ReadTree(company), (Tree{{LR"(Game 2\canary)", "alive"}}));
}

TEST(GuardedDelete, SaysWhenSomethingIsLeft)
{
    const TempFolder folder;
    PutTree(folder.Path(), {{LR"(a\held)", "x"}, {L"z", "x"}});
    // A file is refused, and so is a missing folder, whereas RemoveFile reports success for a
    // missing file.
    EXPECT_FALSE(DeleteFolderTree(folder / L"z"));
    EXPECT_TRUE(Exists(folder / L"z"));
    EXPECT_FALSE(DeleteFolderTree(folder / L"missing"));

    File held = File::Open(folder / LR"(a\held)", File::Mode::Read);
    // The held file makes the result false, but "z" is gone afterwards: the delete carries on past
    // a failure and removes what it can.
    EXPECT_FALSE(DeleteFolderTree(folder.Path()));
    EXPECT_EQ(ReadTree(folder.Path()), (Tree{{LR"(a\held)", "x"}}));
}

} // namespace
} // namespace qel::test

/*
 * Tests how paths are taken apart and compared, and how names from outside are kept within a root
 * folder. JoinUntrusted judges a name by its text, FileNameKey tells whether two names mean one
 * file, and FileNameSet uses that equality to find clashes in a list. ReachCheck asks the disk
 * whether a name would reach an existing element that is called something else. Where the answer
 * is the file system's, the tests make real files in a temporary folder and compare.
 */
#include "foundation/base/win32.h"
#include "foundation/files/file.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace qel::test {
namespace {

using namespace std::string_view_literals;

TEST(Path, IsTakenApart)
{
    // A root is its own parent, and a path that ends in a separator has an empty name. The root of
    // a drive is given with a backslash even for c:/, while the parent keeps the slashes it had. A
    // dot in a folder's name makes no extension.
    const struct
    {
        const wchar_t *path, *root, *parent, *name, *extension;
    } cases[] = {
        {LR"(C:\a\b.tar.gz)", LR"(C:\)", LR"(C:\a)", L"b.tar.gz", L".gz"},
        {LR"(C:\a.d\b)", LR"(C:\)", LR"(C:\a.d)", L"b", L""},
        {LR"(C:\a\)", LR"(C:\)", LR"(C:\a)", L"", L""},
        {LR"(C:\a)", LR"(C:\)", LR"(C:\)", L"a", L""},
        {LR"(C:\)", LR"(C:\)", LR"(C:\)", L"", L""},
        {L"c:/a/b", LR"(c:\)", L"c:/a", L"b", L""},
        {LR"(\\host\share\a)", LR"(\\host\share)", LR"(\\host\share)", L"a", L""},
        {LR"(\\host\share)", LR"(\\host\share)", LR"(\\host\share)", L"share", L""},
        {LR"(\\?\C:\a)", L"", LR"(\\?\C:)", L"a", L""},
        {LR"(\a)", L"", LR"(\)", L"a", L""},
        {L"a.b", L"", L"", L"a.b", L".b"},
        {L"", L"", L"", L"", L""},
    };
    for (const auto& [path, root, parent, name, extension] : cases)
    {
        EXPECT_EQ(GetPathRoot(path), root) << path;
        EXPECT_EQ(GetParentFolder(path), parent) << path;
        EXPECT_EQ(GetFileName(path), name) << path;
        EXPECT_EQ(GetExtension(path), extension) << path;
    }
}

TEST(Path, InsideGoesByWholeElements)
{
    EXPECT_TRUE(IsInsideFolder(L"c:/games/a//x", LR"(C:\Games\A\)"));
    EXPECT_TRUE(IsInsideFolder(LR"(C:\x)", LR"(C:\)"));
    EXPECT_TRUE(IsSameOrInsideFolder(LR"(C:\Games\A\.\)", LR"(c:\games\a)"));
    // AB merely begins with the same letters, a folder isn't inside itself, and the .. is resolved
    // before comparing, which leads to B.
    for (const wchar_t* path : {LR"(C:\Games\AB\x)", LR"(C:\Games\A)", LR"(C:\Games\A\..\B)", L""})
        EXPECT_FALSE(IsInsideFolder(path, LR"(C:\Games\A)")) << path;
    EXPECT_FALSE(IsSameOrInsideFolder(LR"(C:\x)", L""));
    EXPECT_FALSE(IsSamePath(L"", L""));
}

TEST(Path, OnlyARelativePathIsResolved)
{
    // The current directory belongs to the whole process, so the test sets it instead of relying
    // on where it was started.
    ASSERT_TRUE(SetCurrentDirectoryW(LR"(C:\windows\system32)"));
    EXPECT_EQ(GetFullPath(LR"(..\a)"), LR"(C:\windows\a)");
    // A full path comes back untouched, even with its .. still in it.
    EXPECT_EQ(GetFullPath(LR"(D:\x\..\a)"), LR"(D:\x\..\a)");
}

TEST(UntrustedName, OrdinaryNamesAreJoined)
{
    // Dots are fine at the start of an element, and names that merely begin like a device are
    // ordinary ones.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"data/한글 1.pak", LR"(C:\Game\data\한글 1.pak)"},
        {LR"(.\a\\b\)", LR"(C:\Game\a\b)"},
        {L"..a/b..c/.d", LR"(C:\Game\..a\b..c\.d)"},
        {L"console/com10/null.txt", LR"(C:\Game\console\com10\null.txt)"},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(JoinUntrusted(LR"(C:\Game\)", name), path);
}

// Windows drops dots and spaces at the end of an element, so "Game.exe." would reach Game.exe and
// ".. " could act as "..". A colon names a drive or a stream, and a device name counts even with
// an extension or as a folder. The sv suffix keeps what follows the zero character; without it the
// name would be a plain, allowed "a".
TEST(UntrustedName, NothingLeavesTheRootOrReachesADevice)
{
    // clang-format off
    const std::wstring_view names[] = {
        L"", L".", L"./", L"..", L"../x", LR"(a\..\..\x)", L"a/../b", L".. /x", L"...", L"a/ /b", L"a/. ./b",
        LR"(\x)", L"/x", LR"(\\host\share\x)", LR"(C:\x)", L"C:x", L"a.txt:stream",
        L"a\nb", L"a\0/../b"sv, L"*.dll", L"a?", L"a<", L"a|b",
        L"Game.exe.", L"Game.exe ", L"Game.exe. .", L"data./a", L"data /a", LR"(a\b.\c)",
        L"nul", L"a/CON.txt", L"aux .tar.gz", L"com1/x", L"LPT\u00B9", L"conout$",
    };
    // clang-format on
    for (const std::wstring_view name : names)
        EXPECT_EQ(JoinUntrusted(LR"(C:\Game)", name), std::nullopt) << std::wstring(name);

    EXPECT_EQ(JoinUntrusted(L"", L"a"), std::nullopt);
    EXPECT_FALSE(IsPlainFileName(L"a/b"));
    EXPECT_FALSE(IsPlainFileName(L"setup.exe."));
}

TEST(UntrustedName, TwoNamesReachOneFileExactlyWhenTheFileSystemSaysSo)
{
    // clang-format off
    const std::pair<std::wstring_view, std::wstring_view> pairs[] = {
        {L"Game.exe", L"GAME.EXE"}, {L"d\\a.txt", L"D\\A.txt"},
        {L"\u00E9t\u00E9", L"\u00C9T\u00C9"},              // Latin with accents
        {L"\u0434\u0430\u043D\u043D\u044B\u0435", L"\u0414\u0410\u041D\u041D\u042B\u0415"},  // Cyrillic
        {L"\u03C3", L"\u03A3"},                              // Greek
        {L"\uFF41\uFF42", L"\uFF21\uFF22"},                // full-width
        {L"\u00E9", L"e\u0301"}, {L"\uFF41", L"a"}, {L"\u3042", L"\u30A2"}, {L"\uD55C", L"\u1112\u1161\u11AB"},
        {L"\u00DF", L"SS"}, {L"a b", L"a  b"}, {L"a%20b", L"a b"},
    };
    // clang-format on
    const TempFolder temp;
    int number = 0;
    for (const auto& [first, second] : pairs)
    {
        // Each pair gets its own folder, so that a file of an earlier pair can't answer for it.
        const std::wstring folder = temp / std::to_wstring(++number);
        Put(folder + L'\\' + std::wstring(first), "");
        // The file system gives the expected answer here, and the key has to agree with it in both
        // directions.
        const bool one_file = Exists(folder + L'\\' + std::wstring(second));
        EXPECT_EQ(FileNameKey(first) == FileNameKey(second), one_file) << std::wstring(first);
    }
}

TEST(UntrustedName, ANameReachesOnlyTheElementThatItNames)
{
    const TempFolder temp;
    // An alias is a second name by which the file system reaches the same element. It is worked
    // out before the files exist.
    const std::wstring alias = AliasOf(L"longfilename.txt");
    const std::wstring folder_alias = AliasOf(L"a folder of long name");
    // If the alias had the same key as the long name, the checks below would prove nothing.
    ASSERT_NE(FileNameKey(alias), FileNameKey(L"longfilename.txt"));
    PutTree(temp.Path(), {{L"longfilename.txt", "kept"}, {L"a folder of long name\\Map.bin", "kept"}});

    EXPECT_EQ(FindElementReachedInstead(temp.Path(), alias), temp / L"longfilename.txt");
    // The result is the first element reached by another name, here the folder, whether or not the
    // rest of the path exists.
    EXPECT_EQ(FindElementReachedInstead(temp.Path(), folder_alias + L"\\new.bin"), temp / L"a folder of long name");
    EXPECT_EQ(FindElementReachedInstead(temp.Path(), folder_alias + L"\\MAP.BIN"), temp / L"a folder of long name");

    // Case doesn't make another element, and what isn't there yet reaches nothing.
    for (const wchar_t* name : {L"LONGFILENAME.TXT", L"A Folder Of Long Name\\map.bin", L"new\\new.bin", L"x~1.txt"})
        EXPECT_EQ(FindElementReachedInstead(temp.Path(), name), std::nullopt) << ToUtf8String(name);

    // A check of many names looks at each folder once, and tells what it found.
    ReachCheck check(temp.Path());
    ReachCheck::Facts facts;
    // Refers into facts, so it shows what the latest call with &facts has found.
    const std::optional<FolderEntry>& found = facts.found;
    EXPECT_EQ(check.ReachedInstead(L"A FOLDER OF LONG NAME\\map.bin", &facts), std::nullopt);
    ASSERT_TRUE(found);
    // The name as it is on the disk, not as it was asked for.
    EXPECT_EQ(found->name, L"Map.bin");
    EXPECT_EQ(found->size, 4u);
    EXPECT_EQ(check.ReachedInstead(alias), temp / L"longfilename.txt");

    // What is made after a folder was read is judged as what was there before.
    const std::wstring later_alias = AliasOf(L"made later");
    // Makes the check look while the folder isn't there yet. An answer kept from this look would
    // be wrong after the next line.
    EXPECT_EQ(check.ReachedInstead(L"made later\\a.bin"), std::nullopt);
    PutTree(temp.Path(), {{L"made later\\a.bin", "new"}});
    EXPECT_EQ(check.ReachedInstead(later_alias + L"\\a.bin"), temp / L"made later");
    EXPECT_EQ(check.ReachedInstead(L"MADE LATER\\A.BIN", &facts), std::nullopt);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, L"a.bin");
    EXPECT_EQ(found->size, 3u);

    // A file about to be made leaves a last element that its folder lacks to the making, which the file system refuses
    // where that reaches a file by another name; the folders on the way are judged as ever.
    bool unlisted = false;
    EXPECT_EQ(check.ReachedInsteadUnlessNew(folder_alias + L"\\new.bin", unlisted), temp / L"a folder of long name");
    EXPECT_EQ(check.ReachedInsteadUnlessNew(L"MADE LATER\\A.BIN", unlisted), std::nullopt);
    EXPECT_FALSE(unlisted);
    // The folder lists the long name and not the alias, so the last element counts as new: no
    // objection, but unlisted is set. Creating the file then has to fail, which is why callers
    // need CreateNew and not a mode that overwrites.
    EXPECT_EQ(check.ReachedInsteadUnlessNew(alias, unlisted), std::nullopt);
    EXPECT_TRUE(unlisted);
    EXPECT_FALSE(File::Open(temp / alias, File::Mode::CreateNew));
    // Must be read before another system call can replace the error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_TRUE(File::Open(temp / L"made later\\b.bin", File::Mode::CreateNew));
}

/// One character as UTF-16.
std::wstring Character(char32_t code)
{
    if (code < 0x10000)
        return std::wstring(1, static_cast<wchar_t>(code));
    // Above 0xFFFF a character takes two units of 10 bits each. U+10400 leaves 0x400, which gives
    // 0xD801 and 0xDC00.
    code -= 0x10000;
    return {static_cast<wchar_t>(0xD800 + (code >> 10)), static_cast<wchar_t>(0xDC00 + (code & 0x3FF))};
}

TEST(UntrustedName, CaseIsFoldedAsThePackersTableSays)
{
    // The included file has to be a string literal itself, as it becomes the initializer.
    constexpr std::string_view kTable =
#include "case_table.inc"
        ;
    std::map<char32_t, char32_t> folded;
    std::istringstream lines{std::string(kTable)};
    for (std::string line; std::getline(lines, line);)
    {
        unsigned from = 0;
        unsigned to = 0;
        if (!line.starts_with('#') && std::sscanf(line.c_str(), "%x %x", &from, &to) == 2)
            folded[from] = to;
    }
    // Guards against a table that wasn't parsed, with which nearly every character would be
    // expected to stay as it is.
    ASSERT_GT(folded.size(), 1000u);

    int wrong = 0;
    // Goes through all of Unicode but stops after ten failures, to keep the output readable.
    for (char32_t code = 0; code <= 0x10FFFF && wrong < 10; ++code)
    {
        // Surrogates are halves of a pair and no characters on their own.
        if (code >= 0xD800 && code < 0xE000)
            continue;
        const auto listed = folded.find(code);
        const std::wstring wanted = Character(listed == folded.end() ? code : listed->second);
        if (FileNameKey(Character(code)) != wanted)
        {
            ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(code) << " folds otherwise";
            ++wrong;
        }
    }
}

TEST(UntrustedName, ASetTellsWhichEarlierNameReachesAFileOrLiesInAFolder)
{
    FileNameSet names;
    EXPECT_EQ(names.Add(LR"(Data\Map.bin)"), std::nullopt);
    EXPECT_EQ(names.Add(L"\u0414.txt"), std::nullopt);
    // Add gives the earlier name in its first spelling when there is a clash, and then adds
    // nothing: the size below stays 2.
    EXPECT_EQ(names.Add(LR"(data\map.BIN)"), LR"(Data\Map.bin)");
    EXPECT_EQ(names.Add(L"\u0434.TXT"), L"\u0414.txt");
    EXPECT_EQ(names.size(), 2u);

    EXPECT_EQ(*names.Find(L"DATA\\MAP.BIN"), LR"(Data\Map.bin)");
    EXPECT_EQ(names.Find(L"Data"), nullptr);
    EXPECT_EQ(*names.FindInside(L"DATA"), LR"(Data\Map.bin)");
    EXPECT_EQ(names.FindInside(L"Dat"), nullptr);
    EXPECT_EQ(names.FindInside(LR"(Data\Map.bin)"), nullptr);
    // A space sorts before a backslash, so the entry next to "data" is no longer the one inside
    // it. FindInside must not stop there.
    EXPECT_EQ(names.Add(L"Data b.txt"), std::nullopt); // sorts between the folder and what it holds
    EXPECT_EQ(*names.FindInside(L"data"), LR"(Data\Map.bin)");

    // A file can't be a folder too, whichever comes first; a set of what is to go may hold both.
    EXPECT_EQ(names.Add(L"DATA"), LR"(Data\Map.bin)");
    EXPECT_EQ(names.Add(LR"(data\map.bin\x)"), LR"(Data\Map.bin)");
    EXPECT_EQ(names.Add(LR"(Dat\a)"), std::nullopt);
    // In this mode a folder and a file inside it can stand together, but the same name twice is
    // still refused.
    FileNameSet going(FileNameSet::Holds::FilesAndFolders);
    EXPECT_EQ(going.Add(L"old"), std::nullopt);
    EXPECT_EQ(going.Add(LR"(OLD\a.dll)"), std::nullopt);
    EXPECT_EQ(going.Add(L"Old"), L"old");
}

} // namespace
} // namespace qel::test

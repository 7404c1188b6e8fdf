#include "games/reserved_names.h"

#include "foundation/text/encoding.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

constexpr uint32_t kGame = 4660;

std::optional<ReservedNameClash> Judge(std::initializer_list<std::wstring_view> names, uint32_t game_code = kGame)
{
    FileNameSet set;
    for (const std::wstring_view name : names)
        EXPECT_EQ(set.Add(name), std::nullopt);
    return FindReservedName(set, game_code);
}

TEST(ReservedNames, TheLaunchersFilesInAGamesFolderAreTakenUnderAnyCase)
{
    const std::pair<std::wstring_view, std::wstring_view> reserved[] = {
        {L"4660_QEL_v2", L"4660_QEL_v2"},
        {L"4660_qel_V1", L"4660_QEL_v1"},
        {L"4660_qel_restore_flag", L"4660_QEL_RESTORE_FLAG"},
        {L"RFM-MANIFEST-4660", L"rfm-manifest-4660"},
        {L"4660.dat", L"4660.dat"},
        {L"4660_07.dat", L"4660_07.dat"},
        {L"download\\4660", L"Download\\4660"},
        {L"Download\\4660\\patch\\202601010000\\files.nfo2", L"Download\\4660"},
        {L"qel_patch\\x", L"QEL_patch"},

        // A folder of the name would keep the launcher from writing its file there.
        {L"4660_QEL_v2\\x", L"4660_QEL_v2"},
        {L"rfm-manifest-4660\\a\\b", L"rfm-manifest-4660"},
        {L"4660.DAT\\x", L"4660.dat"},
        {L"4660_07.dat\\x", L"4660_07.dat"},
        {L"4660_QEL_RESTORE_FLAG\\x", L"4660_QEL_RESTORE_FLAG"},

        // What a host in the game's folder writes or loads there, and where a state file is written.
        {L"qel.LOG", L"QEL.log"},
        {L"X64\\qeldll.DLL", L"x64\\QELDll.dll"},
        {L"~1A2b-3.tmp", L"~1A2b-3.tmp"},
        {L"download", L"Download"},
    };
    for (const auto& [name, launchers] : reserved)
    {
        const std::optional<ReservedNameClash> clash = Judge({L"Game.exe", name});
        ASSERT_TRUE(clash) << ToUtf8String(name);
        EXPECT_EQ(clash->name, name);
        EXPECT_EQ(clash->launchers, launchers);
    }

    // Other games' names, and names that only look alike, are the game's.
    for (const std::wstring_view name :
         {L"1234_QEL_v2", L"46600.dat", L"4660_1.dat", L"4660_ab.dat", L"Download\\46600", L"Download\\readme.txt",
          L"data\\4660_QEL_v2", L"QEL_patches", L"data\\4660.dat\\x", L"4660_QEL_v2x\\y", L"x64\\QEL.log",
          L"data\\x64\\QELDll.dll", L"~xyz-1.tmp", L"~123456789-1.tmp", L"QEL.exe", L"QELDll.dll"})
        EXPECT_EQ(Judge({name}), std::nullopt) << ToUtf8String(name);
    EXPECT_EQ(Judge({L"4660_QEL_v2", L"Download\\4660"}, 0), std::nullopt);
}

TEST(ReservedNames, AFileThatTheLauncherBuildsBesideAnotherIsTakenOnlyBesideIt)
{
    for (const std::wstring_view name :
         {L"Settings.ini.NEW", L"settings.ini.zrgz", L"settings.ini.zrdelta", L"settings.ini.9.__reboot__.bak"})
    {
        const std::optional<ReservedNameClash> clash = Judge({L"SETTINGS.INI", name}, 0);
        ASSERT_TRUE(clash) << ToUtf8String(name);
        EXPECT_EQ(clash->name, name);
        EXPECT_EQ(clash->launchers, L"SETTINGS.INI");
    }
    for (const std::wstring_view name :
         {L"other.ini.new", L"settings.ini.10.__reboot__.bak", L"settings.ini.x.__reboot__.bak", L"settings.ini.old"})
        EXPECT_EQ(Judge({L"settings.ini", name}), std::nullopt) << ToUtf8String(name);

    // Nor may a folder beside the file take such a name, at any depth.
    for (const std::wstring_view name : {L"SETTINGS.INI.NEW\\x", L"settings.ini.zrgz\\a\\b"})
    {
        const std::optional<ReservedNameClash> clash = Judge({L"settings.ini", name}, 0);
        ASSERT_TRUE(clash) << ToUtf8String(name);
        EXPECT_EQ(clash->launchers, L"settings.ini");
    }
    EXPECT_EQ(Judge({L"data\\map.bin", L"Data\\map.bin.new\\y"}, 0)->launchers, L"data\\map.bin");
    EXPECT_EQ(Judge({L"data\\map.bin", L"map.bin.new\\y", L"data.new\\y"}, 0), std::nullopt);
}

} // namespace
} // namespace qel::test

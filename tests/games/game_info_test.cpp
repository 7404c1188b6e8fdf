/*
 * Checks how CQELGameInfo reads a game's description from JSON and from its binary cache file.
 * kEveryMember and CachePayload describe the same game twice, once as text and once as a stream
 * written member by member, so parsing one and saving must give the bytes of the other. Departures
 * changes single members of that stream, and GameInfoFile writes the result to a temporary file
 * and loads it. The last two tests need no file and cover JSON of the wrong kind or length.
 */
#include "games/game_info.h"

#include "foundation/serial/stream_file.h"
#include "games/game_fixture.h"

namespace qel::test {
namespace {

// The four list members are strings that hold JSON of their own, not arrays.
constexpr std::string_view kEveryMember = R"json({
    "game_code": 106534, "channel": 3, "game_id": "id", "game_name": "별빛", "install_folder_name": "folder",
    "registry_root_key": "root", "registry_uninstall_key": "entry", "registry_executable_key": "exe key",
    "registry_legacy_executable_key": "legacy", "executable_file_name": "a.exe", "executable_file_name_x64": "b.exe",
    "setup_file_url": "setup", "manifest_name": "manifest", "shortcut_default_target": "target",
    "install_panel_image_url": "install page", "install_panel_image_width": 11, "install_panel_image_height": 12,
    "patch_panel_image_url": "patch page", "patch_panel_image_width": 13, "patch_panel_image_height": -14,
    "command_line_info": "line", "default_install_root_path": "default root", "reinstall_version": 6,
    "emergency_patch_version": 5, "emergency_patch_url": "emergency", "os_version": 1688854155231232, "dx_version": 9,
    "x64_only": true, "duplicate_game_execution": true, "auto_architecture_mode": false,
    "use_stipulation": true, "get_user_install_path": true, "install_zorun_vint": true, "install_main_shortcut": true,
    "minimize_all_window": true, "use_qel_uninstall": true, "execute_after_localinstall": true,
    "use_griddownload": true, "use_griddownload_patch": true, "install_launcher_only": true,
    "not_delete_target_path": true,
    "thirdparty_install_list": "[\"a\", 7, \"b\"]",
    "additional_uninstall_list": "[{\"Type\": \"FOLDER_EX\", \"Path\": \"saves\", \"Confirm Message\": \"Sure?\"}]",
    "shortcut_install_list": "[{\"Path\": \"p\", \"Target\": \"t\", \"Index\": 2, \"Arg\": \"-a\"}]",
    "extra_registry_list": "[{\"Root Key\": \"HKCU\", \"Key Name\": \"k\", \"Value Name\": \"n\", \"Value\": \"v\", \"Type\": \"REG_QWORD\", \"64bit\": true}]",
    "game_maintenance": { "available" : true }
})json";

/// How a file departs from the one that the launcher writes for `kEveryMember`.
struct Departures
{
    uint32_t version = 300;
    uint32_t game_code = 106534;
    uint8_t age_rating = 0;
    // The count that is written; the payload holds one shortcut whatever it says.
    uint32_t shortcut_count = 1;
    std::wstring folder_name = L"folder";
    bool fill_reserved = false;
};

/// The cache's members in the order that other programs rely on, written out independently of the record's own code.
CZQSimpleStream CachePayload(const Departures& file = {})
{
    CZQSimpleStream stream;
    CZQSimpleStreamEncoder out(stream);
    const auto put = [&](const auto&... values) {
        const auto one = [&]<typename T>(const T& value) {
            // The exact type picks the width: a bare 5 or -14 is an int and goes out as 32 bits,
            // so one-byte and eight-byte members must be typed where they're passed.
            if constexpr (std::is_same_v<T, uint8_t>)
                out.EncodeU8(value);
            else if constexpr (std::is_same_v<T, uint64_t>)
                out.EncodeU64(value);
            else if constexpr (std::is_integral_v<T>)
                out.EncodeU32(value);
            else
                out.EncodeString(value);
        };
        (one(values), ...);
    };
    const auto item = [&](uint16_t class_id, const auto&... values) {
        // The scope lasts until the lambda returns, so the values fall inside the item's own
        // object.
        const CZQSerializableEncoder scope(stream, {class_id});
        put(values...);
    };
    const std::wstring_view text = file.fill_reserved ? L"reserved" : L"";
    const uint32_t word = file.fill_reserved ? 0xABCDEF01 : 0;
    const uint8_t byte = file.fill_reserved ? 0xAB : 0;
    const uint8_t yes = 1, no = 0;

    put(file.version);
    {
        const CZQSerializableEncoder scope(stream, {0x6766});
        put(file.game_code, L"id", L"별빛", L"entry", L"root", L"exe key", L"setup", file.age_rating, word, L"target");
        put(L"install page", L"patch page", L"line", byte, byte, 0x3DD4A, text, L"a.exe", text, text);
        // The JSON has no text for the system or DirectX; "Windows 7" and "9.0c" are derived from
        // the version numbers before them.
        put(word, word, byte, word, word, word, uint64_t{1688854155231232}, L"Windows 7", uint64_t{9}, L"9.0c");
        put(5, L"emergency", text, text, text, text, 1);
        item(0x7569, uint8_t{5}, L"saves", yes, L"Sure?");
        // The list ["a", 7, "b"] becomes this text: the 7 is no string and drops out.
        put(text, text, L"Passive(a);Passive(b);", word, L"default root", text, text, L"legacy", text, byte, text);
        put(3, 6, yes, 11, 12, 13, -14, file.shortcut_count);
        item(0x7369, L"p", L"t", 2, L"-a");
        put(file.folder_name, L"b.exe", yes, no, 1);
        item(0x7269, L"HKCU", L"k", L"n", L"v", REG_QWORD, yes);
        put(LR"({"available":true})", L"manifest");
    }
    return stream;
}

class GameInfoFile : public testing::Test
{
protected:
    bool Load(const Departures& file) { return SaveStateFile(path, CachePayload(file)) && info.LoadFromDataFile(path); }

    // An empty result stands for a failed save, which no expected payload equals.
    Bytes SavedPayload() const { return info.SaveToDataFile(path) ? LoadStateFile(path)->Finish() : Bytes(); }

    TempFolder temp;
    std::wstring path = temp / L"106534.dat";
    CQELGameInfo info;
};

TEST_F(GameInfoFile, EveryJsonMemberReachesItsPlaceInTheCache)
{
    ASSERT_TRUE(info.ParseJson(kEveryMember));
    EXPECT_EQ(SavedPayload(), CachePayload().Finish());
}

TEST_F(GameInfoFile, ReadsEveryMemberAndPassesOverReservedOnes)
{
    // Saving gives reserved members their empty values again, so the expected payload is built
    // without fill_reserved.
    ASSERT_TRUE(Load({.age_rating = 15, .fill_reserved = true}));
    EXPECT_EQ(info.age_rating, 15);
    EXPECT_EQ(SavedPayload(), CachePayload({.age_rating = 15}).Finish());

    // An empty folder name falls back to the uninstall key, "entry".
    ASSERT_TRUE(Load({.folder_name = {}}));
    EXPECT_EQ(info.install_folder_name, L"entry");
}

TEST_F(GameInfoFile, AnUnsoundFileLeavesTheRecordAsItWas)
{
    // Each file departs in one member. Two shortcuts are announced where one follows, and a folder
    // name of 64 characters is one more than the record holds.
    const Departures files[] = {
        {.version = 200},
        {.game_code = 0},
        {.shortcut_count = 2},
        {.shortcut_count = 0xFFFFFFFF},
        {.folder_name = std::wstring(64, L'f')},
    };
    // The files carry the game_id "id", so even a partly applied load would show.
    info.game_id = L"kept";
    for (const Departures& file : files)
    {
        EXPECT_FALSE(Load(file)) << "case " << &file - files;
        EXPECT_EQ(info.game_id, L"kept");
    }
}

TEST(GameInfoJson, SkipsMembersOfTheWrongKind)
{
    CQELGameInfo info;
    // 2.0 isn't taken as an integer, nor 1 as true. In the shortcut list the 3 is dropped but the
    // object stays, with its index at 0.
    ASSERT_TRUE(info.ParseJson(R"({
        "game_code": "7", "channel": 2.0, "game_id": 5, "use_stipulation": 1, "game_maintenance": [],
        "thirdparty_install_list": ["a real array"], "shortcut_install_list": "[3, {\"Index\": 2.0}]",
        "additional_uninstall_list": "[{\"Type\": \"folder\", \"Confirm Message\": \"\"}]"})"));

    EXPECT_EQ(info.game_code + info.channel + info.flags, 0u);
    EXPECT_EQ(info.game_id + info.thirdparty_install_text, L"");
    EXPECT_EQ(info.game_maintenance_text, L"null");
    ASSERT_EQ(info.shortcut_install_list.size(), 1u);
    EXPECT_EQ(info.shortcut_install_list[0].index, 0);
    ASSERT_EQ(info.additional_uninstall_list.size(), 1u);
    EXPECT_EQ(info.additional_uninstall_list[0].type, UninstallItemType::File);
    EXPECT_FALSE(info.additional_uninstall_list[0].has_confirm);

    // The last text lacks its closing brace, and the 7 that was already readable mustn't reach the
    // record.
    for (const std::string_view text : {"", "<html>", "[]", R"({"game_code": 7)"})
        EXPECT_FALSE(info.ParseJson(text)) << text;
    EXPECT_EQ(info.game_code, 0u);
}

TEST(GameInfoJson, NeverCutsAPathOrKey)
{
    const auto list_of = [](const wchar_t* member, size_t length) {
        // Wrapped as text, since the list members take JSON inside a string.
        return JsonValue(JsonArray{JsonObject{{member, std::wstring(length, L'x')}}}).ToText();
    };
    // Names hold 63 characters and paths 259. A game name of 64 is cut to fit, but a cut folder or
    // key would name another place, so a folder of 64 is left empty and a list item of 260 is
    // dropped.
    const JsonValue json = JsonObject{
        {L"game_name", std::wstring(64, L'x')},
        {L"install_folder_name", std::wstring(64, L'x')},
        {L"registry_uninstall_key", std::wstring(63, L'x')},
        {L"additional_uninstall_list", list_of(L"Path", 260)},
        {L"extra_registry_list", list_of(L"Value Name", 260)},
        {L"shortcut_install_list", list_of(L"Path", 259)},
    };

    CQELGameInfo info;
    ASSERT_TRUE(info.ParseJson(json.ToUtf8()));
    EXPECT_EQ(info.game_name.size(), 63u);
    EXPECT_EQ(info.install_folder_name, L"");
    EXPECT_EQ(info.registry_uninstall_key.size(), 63u);
    EXPECT_TRUE(info.additional_uninstall_list.empty());
    EXPECT_TRUE(info.extra_registry_list.empty());
    EXPECT_EQ(info.shortcut_install_list.size(), 1u);
}

} // namespace
} // namespace qel::test

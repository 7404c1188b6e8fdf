#include "app/mode_resolver.h"
#include "app/run/mode_rules.h"
#include "engine/manifest/rfm_manifest.h"
#include "engine/patch/patch_update.h"
#include "engine/patch/restore_flag.h"
#include "engine/patch/restore_info.h"
#include "foundation/registry/registry.h"
#include "foundation/text/format.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/release.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

using enum LaunchMode;

constexpr uint32_t kCode = 150'001;

/// An installed game and a command line, for a case to change.
struct Situation
{
    TempFolder folder;
    CQELGameInfo info;
    RunOptions options;

    void Uninstall() const { RegDeleteTreeByPath(info.registry_root_key); }
    void Flag(RestoreKind kind) const { WriteRestoreFlag(kCode, L"http://cdn/old", folder.Path(), kind); }
};

struct Case
{
    const char* name;
    LaunchMode asked;
    LaunchMode resolved;
    void (*arrange)(Situation&);
};

void PublishUpdate(Situation& s)
{
    const std::wstring url = sandbox::PublishRelease(L"/patch", {{L"a", "1"}}).url;
    StorePatchUrl(kCode, url, s.folder.Path(), {});
    sandbox::PublishRelease(L"/patch", {{L"a", "2"}});
}

// clang-format off
const Case kCases[] = {
    {"installed",            Launch,  Launch,         [](Situation&) {}},
    {"not installed",        Launch,  Install,        [](Situation& s) { s.Uninstall(); }},
    {"old enough",           Launch,  Launch,         [](Situation& s) { s.info.age_rating = s.options.age = 15; }},
    {"too young",            Install, None,           [](Situation& s) { s.info.age_rating = 15, s.options.age = 14; }},
    {"reinstall",            Restore, Install,        [](Situation& s) { s.info.reinstall_version = 2; }},
    {"emergency, no place",  Launch,  Install,        [](Situation& s) { s.info.emergency_patch_version = 1; }},
    {"emergency",            Launch,  EmergencyPatch, [](Situation& s) { s.info.emergency_patch_version = 1,
                                                                         s.info.emergency_patch_url = L"http://cdn"; }},
    {"stale manifest",       Launch,  Patch,          [](Situation& s) { s.info.manifest_name = L"r2"; }},
    {"restore",              Restore, Restore,        [](Situation&) {}},
    {"restore nothing",      Restore, Install,        [](Situation& s) { s.Uninstall(); }},
    {"failed start",         Launch,  Restore,        [](Situation& s) { s.Flag(RestoreKind::LaunchFailed); }},
    {"cancelled patch",      Launch,  Update,         [](Situation& s) { s.Flag(RestoreKind::PatchCancelled); }},
    {"newer list",           Launch,  Update,         PublishUpdate},
    {"own location",         Patch,   Patch,          [](Situation& s) { s.options.patch_url = sandbox::Url(L"/x"); }},
    {"foreign location",     Patch,   None,           [](Situation& s) { s.options.patch_url = L"http://evil/"; }},
    {"foreign restore",      Restore, None,           [](Situation& s) { s.options.patch_url = L"http://evil/"; }},
    {"local folder",         Patch,   Patch,          [](Situation& s) { s.options.patch_folder = L"C:\\Other"; }},
    {"link, game's folder",  Patch,   Patch,          [](Situation& s) { s.options.from_link = true,
                                                                         s.options.patch_folder = s.folder / L"a"; }},
    {"link, sibling folder", Patch,   None,           [](Situation& s) { s.options.from_link = true,
                                                                         s.options.patch_folder = s.folder.Path() + L"2"; }},
};
// clang-format on

class ModeResolverTest : public testing::Test
{
protected:
    ModeResolverTest()
    {
        EXPECT_TRUE(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Local));
        sandbox::PointSettingsHere();
    }

    /// Installs the game of `s`, which `arrange` then changes, and resolves the mode that it asks for.
    static void Install(Situation& s, LaunchMode asked, void (*arrange)(Situation&))
    {
        s.info.game_code = s.options.game_code = kCode;
        s.info.registry_root_key = L"HKLM\\Software\\Zorun\\Game";
        s.info.executable_file_name = L"game.exe";
        s.info.setup_file_url = sandbox::Url(L"/package/game.nfo");
        s.options.mode = asked;
        RegDeleteTreeByPath(s.info.registry_root_key);
        Put(s.folder / L"game.exe", "MZ");
        RegSetValueByPath(s.info.registry_root_key, L"RootPath", s.folder.Path());
        RegSetValueByPath(s.info.registry_root_key, L"Executable", s.folder / L"game.exe");
        arrange(s);
    }

    /// `confirm_uninstall` is the player's answer to removing the installed copy.
    static LaunchMode Resolve(Situation& s, ScriptedMessages& player, bool confirm_uninstall = false,
                              int* questions = nullptr)
    {
        Registry::GetInstance().ResolveRoot(s.info.registry_root_key);
        const CGame game(s.info);
        RFMManifestPair manifests;
        manifests.current.header.name = s.info.manifest_name;
        CRestoreInfo restore;
        restore.Initialize(game);
        RunSettled settled(s.options);
        ModeResolver(s.options, settled, game, manifests, restore, player, [&] {
            if (questions)
                ++*questions;
            return confirm_uninstall;
        }).ResolveMode();
        return settled.mode;
    }
};

TEST_F(ModeResolverTest, TurnsWhatWasAskedIntoWhatIsDue)
{
    for (const Case& each : kCases)
    {
        Situation s;
        Install(s, each.asked, each.arrange);
        ScriptedMessages player;
        EXPECT_EQ(Resolve(s, player), each.resolved) << each.name;
        EXPECT_EQ(player.Shown().size(), std::string_view(each.name) == "too young" ? 1u : 0u) << each.name;
    }
}

TEST_F(ModeResolverTest, TellsAPlayerWhoIsTooYoungWhy)
{
    const std::pair<int8_t, std::wstring> ages[] = {
        {0, LoadString(Text::AgeUnknown)},
        {12, Format(LoadString(Text::AgeTooLow), 15)},
    };
    for (const auto& [age, text] : ages)
    {
        Situation s;
        Install(s, Launch, [](Situation& s) { s.info.age_rating = 15; });
        s.options.age = age;
        ScriptedMessages player;
        EXPECT_EQ(Resolve(s, player), None);
        ASSERT_EQ(player.Shown().size(), 1u);
        EXPECT_EQ(player.Shown()[0].text, text);
        EXPECT_EQ(player.Shown()[0].buttons, Buttons::Ok);
        EXPECT_EQ(player.Shown()[0].look, Look::Notice);
    }
}

TEST_F(ModeResolverTest, LeavesAReinstallToTheOlderCopyOnceThePlayerLetsOursGo)
{
    constexpr uint32_t kLegacyGame = 94'224;
    struct Case
    {
        const char* name;
        bool ours_registered;
        bool answer;
        LaunchMode resolved;
        int questions;
        bool version_written;
    };
    const Case cases[] = {
        {"only the old copy", false, false, Launch, 0, true},
        {"both, ours removed", true, true, Launch, 1, true},
        {"both, kept", true, false, None, 1, false},
    };
    for (const Case& each : cases)
    {
        Situation s;
        Install(s, Launch, [](Situation& s) { s.info.reinstall_version = 1; });
        s.info.game_code = s.options.game_code = kLegacyGame;
        Put(s.folder / L"old.exe", "MZ");
        RegSetValueByPath(L"HKLM\\Software\\OldMaker\\Game", L"Exe", s.folder / L"old.exe");
        s.info.registry_legacy_executable_key = L"HKLM\\Software\\OldMaker\\Game\\Exe";
        s.info.registry_executable_key = each.ours_registered ? L"%RegRoot%\\Executable" : L"%RegRoot%\\Missing";

        ScriptedMessages player;
        int questions = 0;
        EXPECT_EQ(Resolve(s, player, each.answer, &questions), each.resolved) << each.name;
        EXPECT_EQ(questions, each.questions) << each.name;
        EXPECT_EQ(RegQueryValueByPath(s.info.registry_root_key, std::wstring(game_value::kReinstallVersion))
                      .Dword()
                      .has_value(),
                  each.version_written)
            << each.name;
        EXPECT_TRUE(player.Shown().empty()) << "the reinstall notice is the run's, and a kept copy needs none";
    }
}

} // namespace
} // namespace qel::test

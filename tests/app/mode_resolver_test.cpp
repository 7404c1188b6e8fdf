#include "app/mode_resolver.h"
#include "app/mode_rules.h"
#include "engine/manifest/rfm_manifest.h"
#include "engine/patch/patch_update.h"
#include "engine/patch/restore_flag.h"
#include "engine/patch/restore_info.h"
#include "foundation/locale/locale_manager.h"
#include "foundation/process/companion.h"
#include "foundation/registry/registry.h"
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

TEST(ModeResolver, TurnsWhatWasAskedIntoWhatIsDue)
{
    ASSERT_TRUE(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Local));
    sandbox::PointSettingsHere();
    SetCompanionLink([](VintCommand, LPARAM) -> LRESULT { return 1; }); // takes the age gate's message box

    for (const Case& each : kCases)
    {
        Situation s;
        s.info.game_code = s.options.game_code = kCode;
        s.info.registry_root_key = L"HKLM\\Software\\Zorun\\Game";
        s.info.executable_file_name = L"game.exe";
        s.info.setup_file_url = sandbox::Url(L"/package/game.nfo");
        s.options.mode = each.asked;
        Put(s.folder / L"game.exe", "MZ");
        RegSetValueByPath(s.info.registry_root_key, L"RootPath", s.folder.Path());
        RegSetValueByPath(s.info.registry_root_key, L"Executable", s.folder / L"game.exe");
        each.arrange(s);

        Registry::GetInstance().ResolveRoot(s.info.registry_root_key);
        const CGame game(s.info);
        RFMManifestPair manifests;
        manifests.current.header.name = s.info.manifest_name;
        CRestoreInfo restore;
        restore.Initialize(game);
        ScriptedMessages player;
        ModeResolver(s.options, game, manifests, restore, player, [] { return false; }).ResolveMode();
        EXPECT_EQ(s.options.mode, each.resolved) << each.name;
    }
}

TEST(ModeResolver, JudgesEveryPatchLocationByItsHost)
{
    const std::pair<const wchar_t*, bool> locations[] = {
        {L"http://SETUP.example:81/any", true},
        {L"https://a.download.zorun.example/x;http://setup.example", true},
        {L"http://setup.example/;http://evil.example/", false},
        {L"http://evil.example/a.download.zorun.example/", false},
        {L"http://evildownload.zorun.example/", false},
        {L"http://setup.example@evil.example/", false},
    };
    for (const auto& [location, own] : locations)
        EXPECT_EQ(IsOwnPatchLocation(location, L"http://setup.example/game.exe /silent"), own) << location;
}

} // namespace
} // namespace qel::test

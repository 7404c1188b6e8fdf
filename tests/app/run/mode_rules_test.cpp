#include "app/run/mode_rules.h"
#include "services/locale/text_ids.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

using enum LaunchMode;

TEST(ModeRules, TheAgeGateStopsOnlyTheYoungInTheModesThatHaveIt)
{
    struct Case
    {
        LaunchMode mode;
        int8_t age;
        uint8_t rating;
        std::optional<Text> refusal;
    };
    const Case cases[] = {
        {Launch, -1, 18, std::nullopt},     {Launch, 0, 0, std::nullopt},       {Launch, 0, 12, Text::AgeUnknown},
        {Install, 12, 15, Text::AgeTooLow}, {Restore, 12, 15, Text::AgeTooLow}, {Launch, 15, 15, std::nullopt},
        {Patch, 12, 15, std::nullopt},      {Update, 0, 18, std::nullopt},      {Uninstall, 0, 18, std::nullopt},
    };
    for (const Case& each : cases)
        EXPECT_EQ(AgeGateRefusal(each.mode, each.age, each.rating), each.refusal)
            << static_cast<int>(each.mode) << " " << int{each.age} << " " << int{each.rating};
}

TEST(ModeRules, APatchComesFromThePublisherAndALinksStaysInTheGame)
{
    sandbox::PointSettingsHere();
    const std::wstring root = L"C:\\Games\\Sample";
    struct Case
    {
        const char* name;
        PatchRequest request;
        PatchVerdict verdict;
    };
    const std::wstring_view own = L"http://setup.example/patch";
    const std::wstring_view setup = L"http://setup.example/game.nfo";
    const std::wstring game_exe = L"C:\\Games\\Sample\\bin\\patch.exe";
    // clang-format off
    const Case cases[] = {
        {"own patch",            {.mode = Patch, .locations = own, .setup_url = setup}, PatchVerdict::Accepted},
        {"foreign patch",        {.mode = Patch, .locations = L"http://evil.example/", .setup_url = setup},
                                 PatchVerdict::ForeignLocation},
        {"foreign restore",      {.mode = Restore, .locations = L"http://evil.example/", .setup_url = setup},
                                 PatchVerdict::ForeignLocation},
        {"launch ignores it",    {.mode = Launch, .locations = L"http://evil.example/", .setup_url = setup},
                                 PatchVerdict::Accepted},
        {"link, nothing named",  {.mode = Patch, .locations = own, .setup_url = setup, .from_link = true},
                                 PatchVerdict::Accepted},
        {"link, game's folder",  {.mode = Patch, .locations = own, .setup_url = setup, .from_link = true,
                                  .folder = L"a", .link = {.root = root, .folder = L"C:\\Games\\Sample\\a"}},
                                 PatchVerdict::Accepted},
        {"link, sibling folder", {.mode = Patch, .locations = own, .setup_url = setup, .from_link = true,
                                  .folder = L"a", .link = {.root = root, .folder = L"C:\\Games\\Sample2"}},
                                 PatchVerdict::OutsideTheGame},
        {"link, relative",       {.mode = Patch, .locations = own, .setup_url = setup, .from_link = true,
                                  .folder = L"a", .link = {.root = root, .folder = L"Sample\\a"}},
                                 PatchVerdict::OutsideTheGame},
        {"link, folder unknown", {.mode = Patch, .locations = own, .setup_url = setup, .from_link = true,
                                  .folder = L"a", .link = {.root = root}}, PatchVerdict::OutsideTheGame},
        {"link, no game folder", {.mode = Patch, .locations = own, .setup_url = setup, .from_link = true,
                                  .folder = L"a", .link = {.folder = L"C:\\Games\\Sample\\a"}},
                                 PatchVerdict::OutsideTheGame},
        {"link, game's program", {.mode = Patch, .locations = own, .setup_url = setup, .from_link = true,
                                  .program = L"p", .link = {.root = root, .program = game_exe,
                                  .program_is_windows_program = true}}, PatchVerdict::Accepted},
        {"link, game's script",  {.mode = Patch, .locations = own, .setup_url = setup, .from_link = true,
                                  .program = L"p", .link = {.root = root, .program = game_exe}},
                                 PatchVerdict::OutsideTheGame},
        {"link, other program",  {.mode = Patch, .locations = own, .setup_url = setup, .from_link = true,
                                  .program = L"p", .link = {.root = root, .program = L"C:\\Windows\\cmd.exe",
                                  .program_is_windows_program = true}}, PatchVerdict::OutsideTheGame},
        {"link, program unknown",{.mode = Patch, .locations = own, .setup_url = setup, .from_link = true,
                                  .program = L"p", .link = {.root = root}}, PatchVerdict::OutsideTheGame},
        {"link, older launcher", {.mode = Patch, .locations = own, .setup_url = setup, .from_link = true,
                                  .program = L"p", .link = {.root = root, .program = game_exe,
                                  .program_is_windows_program = true, .program_is_unvouched_launcher = true}},
                                 PatchVerdict::UnvouchedLauncher},
        {"no link, any folder",  {.mode = Patch, .locations = own, .setup_url = setup, .folder = L"C:\\Other"},
                                 PatchVerdict::Accepted},
    };
    // clang-format on
    for (const Case& each : cases)
        EXPECT_EQ(JudgePatchRequest(each.request), each.verdict) << each.name;
}

TEST(ModeRules, TheVersionsDecideBetweenLaunchReinstallAndEmergencyPatch)
{
    struct Case
    {
        const char* name;
        VersionState state;
        VersionVerdict verdict;
    };
    // clang-format off
    const Case cases[] = {
        {"current",                 {},                                                VersionVerdict::AsAsked},
        {"reinstall",               {.reinstall_needed = true},                        VersionVerdict::Reinstall},
        {"reinstall, legacy copy",  {.reinstall_needed = true, .legacy_copy = true},   VersionVerdict::KeepLegacyCopy},
        {"reinstall over emergency",{.reinstall_needed = true, .emergency_patch_needed = true,
                                     .has_emergency_location = true},                  VersionVerdict::Reinstall},
        {"emergency",               {.emergency_patch_needed = true, .has_emergency_location = true},
                                                                                       VersionVerdict::EmergencyPatch},
        {"emergency, no location",  {.emergency_patch_needed = true},                  VersionVerdict::Reinstall},
        {"location, no emergency",  {.has_emergency_location = true},                  VersionVerdict::AsAsked},
    };
    // clang-format on
    for (const Case& each : cases)
        EXPECT_EQ(JudgeVersions(each.state), each.verdict) << each.name;

    EXPECT_EQ(ResolveLegacyCopy(std::nullopt), Launch) << "nothing to ask";
    EXPECT_EQ(ResolveLegacyCopy(true), Launch);
    EXPECT_EQ(ResolveLegacyCopy(false), None) << "the player kept both copies";
}

TEST(ModeRules, AManifestGameOrARestoreNeedsWhatItWorksOn)
{
    EXPECT_EQ(ResolveManifestLaunch(false, std::nullopt), Install);
    EXPECT_EQ(ResolveManifestLaunch(true, false), Launch);
    EXPECT_EQ(ResolveManifestLaunch(true, true), Patch);
    EXPECT_EQ(ResolveManifestLaunch(true, std::nullopt), Patch) << "no folder to compare with";
    EXPECT_EQ(ResolveRestore(true), Restore);
    EXPECT_EQ(ResolveRestore(false), Install);
}

TEST(ModeRules, ALaunchPatchesFirstForANewerListOrAnEarlierRunsFlag)
{
    struct Case
    {
        const char* name;
        LaunchState state;
        LaunchResolution resolution;
    };
    const RestoreFlag failed{L"http://cdn/old", RestoreKind::LaunchFailed};
    const RestoreFlag cancelled{L"http://cdn/old", RestoreKind::PatchCancelled};
    // clang-format off
    const Case cases[] = {
        {"installed",       {.installed = true},                                 {Launch, std::nullopt, false}},
        {"not installed",   {},                                                  {Install, std::nullopt, false}},
        {"newer list",      {.installed = true, .update_location = L"http://cdn/new"},
                                                                                 {Update, L"http://cdn/new", false}},
        {"files but no record", {.update_location = L"http://cdn/new"},          {Update, L"http://cdn/new", false}},
        {"failed start",    {.installed = true, .flag = failed},                 {Restore, L"http://cdn/old", true}},
        {"cancelled patch", {.installed = true, .flag = cancelled},              {Update, L"http://cdn/old", true}},
        {"flag, no record", {.flag = cancelled},                                 {Update, L"http://cdn/old", true}},
    };
    // clang-format on
    for (const Case& each : cases)
    {
        const LaunchResolution resolution = ResolveLaunch(each.state);
        EXPECT_EQ(resolution.mode, each.resolution.mode) << each.name;
        EXPECT_EQ(resolution.patch_url, each.resolution.patch_url) << each.name;
        EXPECT_EQ(resolution.flagged_restore, each.resolution.flagged_restore) << each.name;
    }
}

TEST(ModeRules, JudgesEveryPatchLocationByItsHost)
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

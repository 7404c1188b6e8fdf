#include "app/run/command_line.h"
#include "foundation/process/link_mark.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

TEST(CommandLine, ReadsEachKindOfValue)
{
    const RunOptions options =
        ParseCommandLine(L"-mode:smallpatch -game:12345:0 -passarg:'-a b' -age:12 -locale: -unknown:1 "
                         L"-patchdir:C:\\Game\\ -token:YH12:me:0:77:x -position:'no closing quote");
    EXPECT_EQ(options.mode, LaunchMode::Patch);
    EXPECT_TRUE(options.mini);
    EXPECT_EQ(options.game_code, 12345u);
    EXPECT_EQ(ParseCommandLine(L"-game:12a").game_code, 12 * 10 + (L'a' - L'0'));
    EXPECT_EQ(options.pass_argument, L"-a b");
    EXPECT_EQ(options.age, 12);
    EXPECT_EQ(options.locale, L"KR");
    EXPECT_EQ(options.patch_folder, L"C:\\Game");
    EXPECT_EQ(options.serial_text, L"77");
    EXPECT_EQ(options.position, L"no closing quote");

    EXPECT_TRUE(ParseCommandLine(L"-mode:install").explicit_install);
    EXPECT_FALSE(ParseCommandLine(L"-run -mode:install").explicit_install);
    EXPECT_EQ(ParseCommandLine(L"-mode:Launch").mode, LaunchMode::None);
    EXPECT_EQ(ParseCommandLine(L"-mode:launch qel://ZorunComTPAAuth/?token=a b").activation_data, L"a b");

    // A folder never ends in a separator, however many the caller wrote; a drive's root keeps its own.
    EXPECT_EQ(ParseCommandLine(L"-patchdir:C:\\Game\\/\\").patch_folder, L"C:\\Game");
    EXPECT_EQ(ParseCommandLine(L"-patchdir:C:\\").patch_folder, L"C:\\");
}

TEST(CommandLine, ASetupRunReadsTheCompanionsLinkAndBothFormsOfTheLinkMark)
{
    SetupBlock block{};
    block.game_code = 7;
    const RunOptions local = ParseSetupCommandLine(L"-sfxpath:'C:\\Pkg\\Setup.exe' -stealth -game:9", block);
    EXPECT_EQ(local.mode, LaunchMode::Setup);
    EXPECT_EQ(local.game_code, 7u);
    EXPECT_EQ(local.setup_path, L"C:\\Pkg\\Setup.exe");
    EXPECT_TRUE(local.stealth && !local.from_link);

    // As an elevated setup program gets a link's command line: in a new environment, so without the mark in it.
    const RunOptions link = ParseSetupCommandLine(AsLinkArguments(L"-sfxpath:'C:\\Other.exe' -stealth"), block);
    EXPECT_EQ(link.mode, LaunchMode::Setup);
    EXPECT_TRUE(link.from_link);
    EXPECT_FALSE(link.stealth);
    EXPECT_NE(link.setup_path, L"C:\\Other.exe");

    const RunOptions companion = ParseSetupCommandLine(L"-sfxpath:'C:\\a' qel://ZorunComTPAAuth/?token=t", block);
    EXPECT_EQ(companion.mode, LaunchMode::ActivationLink);
    EXPECT_EQ(companion.activation_data, L"t");
    EXPECT_FALSE(companion.setup);
}

TEST(CommandLine, RefusesWhatItWouldHaveToCut)
{
    const auto mode_with = [](const std::wstring& name, size_t length) {
        return ParseCommandLine(L"-" + name + L":" + std::wstring(length, L'x') + L" -mode:launch").mode;
    };
    EXPECT_EQ(mode_with(L"patchdir", 259), LaunchMode::Launch);
    EXPECT_EQ(mode_with(L"patchdir", 260), LaunchMode::None);
    EXPECT_EQ(mode_with(L"sid", 100), LaunchMode::Launch);
    EXPECT_EQ(mode_with(L"token", 2048), LaunchMode::None);
    EXPECT_EQ(mode_with(std::wstring(1024, L'n'), 1), LaunchMode::None);
}

TEST(CommandLine, ALinkLosesItsLocalSwitchesAndStaysALinkOverARestart)
{
    const std::wstring switches = L"-mode:patch -procid:4 -zrdownpath:C:\\a -gamedir:C:\\b";
    EXPECT_EQ(ParseCommandLine(switches).process_id, 4u);

    const RunOptions link = ParseCommandLine(L"qelj://" + switches);
    EXPECT_TRUE(link.from_link);
    EXPECT_EQ(link.process_id, 0u);
    EXPECT_EQ(link.download_folder + link.game_folder, L"");

    // So does any command line of a process that a link's run started, and none of them is stealthy.
    const RunOptions marked = ParseCommandLine(switches + L" -stealth", true);
    EXPECT_TRUE(marked.from_link && !marked.stealth && !ParseCommandLine(L"qel://-stealth").stealth);
    EXPECT_EQ(marked.process_id, 0u);
    EXPECT_FALSE(ParseSetupCommandLine(L"-stealth", SetupBlock{}, true).stealth);
    EXPECT_EQ(AsLinkArguments(L"-mode:launch -passarg:'\"a\"'"), L"\"qel:// -mode:launch -passarg:'%22a%22'\"");

    EXPECT_EQ(BuildCommandLineWithMode(L"-mode:patch -patchurl:patch", LaunchMode::Recover),
              L"-mode:recover -patchurl:patch");
    EXPECT_EQ(BuildCommandLineWithMode(L"qel://-a:\"% -mode:patch", LaunchMode::Launch),
              L"\"qel://-a:%22%25 -mode:launch\"");
}

TEST(CommandLine, ALinkThatAsksForNothingThatItMayRunIsRefused)
{
    const std::wstring game = L" -game:150004:0";
    const struct
    {
        std::wstring switches;
        bool refused;
    } cases[] = {
        {L"-mode:launch" + game, false},
        {L"-mode:registermid -registermidtoken:t" + game, false},
        {L"-mode:launch -passarg:'" + std::wstring(1024, L'x') + L"'" + game, true},
        {L"-mode:launch -sid:" + std::wstring(2048, L'x') + game, true},
        {L"-mode:fly" + game, true},
        {L"-mode:" + game, true},
        {L"-mode:la%unch" + game, true},
        {L"" + game, true},
        {L"", true}, // as the host hands on a link that it couldn't decode
        {L"-mode:registermid" + game, true},
        {L"-mode:registermid -registermidtoken:" + game, true},
    };
    for (const auto& each : cases)
    {
        const RunOptions link = ParseCommandLine(L"qel://" + each.switches);
        EXPECT_EQ(link.link_refusal.empty(), !each.refused) << each.switches.substr(0, 40);
        EXPECT_EQ(ParseCommandLine(each.switches).link_refusal, L"") << "a local caller's run only fails";
    }
}

TEST(CommandLine, ALinkTakesTheLauncherAndTheLocaleAsTheyAreInstalled)
{
    const std::wstring switches = L"-mode:launch -use_local_dll -locale:KR\t-game-executable-path:'\\\\h\\s\\x.exe'";
    EXPECT_TRUE(ParseCommandLine(switches).use_local_files);
    EXPECT_FALSE(ParseCommandLine(L"qel://" + switches).use_local_files);
    EXPECT_FALSE(ParseCommandLine(switches, true).use_local_files);
}

} // namespace
} // namespace qel::test

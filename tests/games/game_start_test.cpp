/*
 * Checks how a game is started: the command line it gets, the hand-off to a copy that already
 * runs, the reporting of failures, and the tool and file that go along with a start. GameStart
 * installs a sample program that notes in a journal what it was given; the counts passed to
 * AwaitJournal grow, as the journal keeps earlier events. Where a start must fail, FakeMachine
 * answers for the shell and records its requests. SystemInfoTool swaps the resource library before
 * CPXUManager unpacks its tool from it.
 */
#include "games/game_fixture.h"

#include "foundation/files/file.h"
#include "foundation/log/log.h"
#include "foundation/text/encoding.h"
#include "games/game_command_line.h"
#include "games/launcher_environment.h"
#include "games/m3vt_manager.h"
#include "games/pxu_manager.h"
#include "services/locale/locale_manager.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/wait.h"

#include <bit>

namespace qel::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The quote in the passport shows escaping, and the session id is 2^64 - 1, which a signed 64-bit
// or floating-point number couldn't hold exactly.
const LaunchArguments kArguments{.pass_argument = L"-server:서울",
                                 .passport = L"secret\"token",
                                 .session_id = L"18446744073709551615",
                                 .m3vt = L"hand-off",
                                 .locale = L"KR"};

void Age(const std::wstring& path, std::chrono::minutes age)
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto then = std::bit_cast<FILETIME>(std::bit_cast<int64_t>(now) - age.count() * 60 * 10'000'000);
    ASSERT_TRUE(File::Open(path, File::Mode::Update).SetTimes(then, then, then));
}

TEST(GameCommandLine, IsATemplateOrAJsonObject)
{
    // Only the first %ARG% is replaced, and %MSN% is 0 as kArguments has no serial.
    EXPECT_EQ(BuildArgumentText(L"%LOC% %DOM% %SID% %M3VT% %MSN% %ARG% %ARG%", kArguments),
              L"KR secret\"token 18446744073709551615 hand-off 0 -server:서울 %ARG%");
    // With no template the arguments go as JSON, the session id as a bare number. The passed
    // argument is no JSON object and is left out.
    EXPECT_EQ(BuildArgumentText(L"", kArguments),
              LR"({"passport":"secret\"token","zrlogsessionid":18446744073709551615,)"
              LR"("m3vt":"hand-off","zorunsn":0,"locale":"KR"})");
    // A template that is an object is appended after the passed object's members, so "locale"
    // stands twice. "abc" is no number and gives 0; "-2" wraps to 2^32 - 2 = 4294967294.
    EXPECT_EQ(BuildArgumentText(LR"({"locale": "x"})",
                                {.pass_argument = LR"({"a": [1]})", .session_id = L"abc", .serial_text = L"-2"}),
              LR"({"passport":"","zrlogsessionid":0,"m3vt":"","zorunsn":4294967294,"locale":"","a":[1],"locale":"x"})");
}

TEST(GameCommandLine, GivesItsSessionIdBack)
{
    // The quoted program path in the first line holds a false -sid:0 that must be skipped. The
    // next three have the id first, last and before a trailing space. The last three give nothing:
    // no id, a quote left open, and a template without %SID%.
    const struct
    {
        const wchar_t* pattern;
        const wchar_t* line;
        std::optional<std::wstring> session_id;
    } cases[] = {
        {L"-t:%DOM% -sid:%SID% -l:%LOC%", LR"( "C:\a -sid:0\g.exe" -t:x -sid:42 -l:KR )", L"42"},
        {L"%SID% -t:%DOM%", L"g.exe 42 -t:x", L"42"},
        {L"-t:%DOM% -sid:%SID%", L"g.exe -t:x -sid:42", L"42"},
        {L"-sid:%SID% %ARG%", L"g.exe -sid:42 ", L"42"},
        {L"-sid:%SID%", L"g.exe -other", std::nullopt},
        {L"-sid:%SID%", L"\"unclosed -sid:42", std::nullopt},
        {L"%ARG%", L"g.exe -sid:42", std::nullopt},
    };
    for (const auto& [pattern, line, session_id] : cases)
    {
        CQELGameInfo info;
        info.command_line_info = pattern;
        EXPECT_EQ(CGame(info).ExtractSid(line), session_id) << line;
    }
}

class GameStart : public GameTest
{
protected:
    GameStart() { info.command_line_info = L"-token:%DOM% %ARG%"; }

    const std::wstring program = root + L"\\bin\\SampleGame.exe";
};

TEST_F(GameStart, TheGameGetsItsExactCommandLineFolderAndHandOffFile)
{
    // What an unquoted path would start instead.
    Put(temp / L"Games\\Sample.exe", Contents(BuildFile(L"sandbox\\SampleGame.exe")));
    CM3VTManager::GetInstance().Init(L"값");
    CGame game = Install();

    ASSERT_TRUE(game.Launch(kArguments).IsDone());
    const JsonValue start = AwaitJournal(1)[0];
    EXPECT_EQ(start[L"command_line"].AsString(), L"\"" + program + L"\" -token:secret\"token -server:서울");
    EXPECT_EQ(start[L"folder"].AsString(), root + L"\\bin");
    // The Korean value shows the file's encoding: it is stored as the two bytes B0 AA of code page
    // 949, not as UTF-8's three.
    EXPECT_EQ(Contents(*GetLauncherDataFolder() + L"\\M3VT"), "\xB0\xAA");

    // Without arguments the template isn't filled in at all: the line is the quoted program alone,
    // with no -token.
    ASSERT_TRUE(game.Launch(std::nullopt).IsDone());
    const JsonValue bare = AwaitJournal(2)[1];
    EXPECT_EQ(bare[L"command_line"].AsString(), L"\"" + program + L"\"");
    EXPECT_EQ(bare[L"program"].AsString(), program);
}

TEST_F(GameStart, SomeGamesHaveASecondExecutableForDirectX12)
{
    info.game_code = 106534;
    const std::wstring second = root + L"\\DirectX12\\Game_12.exe";
    Put(second, Contents(BuildFile(L"sandbox\\SampleGame.exe")));
    // Install() puts game.json only beside the first program, so the second needs its own.
    Put(root + L"\\DirectX12\\game.json", R"({"stay": false})");

    ASSERT_TRUE(Install().Launch(LaunchArguments{.pass_argument = L"-windowed -dx12"}).IsDone());
    EXPECT_EQ(AwaitJournal(1)[0][L"program"].AsString(), second);
}

TEST_F(GameStart, AWaitingGameTakesTheArgumentsIfTheyFit)
{
    info.command_line_info = L"%ARG%";
    CGame game = Install(R"({"wait_as": 149073})");
    ASSERT_TRUE(game.Launch(std::nullopt).IsDone());
    AwaitJournal(1);

    // With its 24 bytes of JSON, an escape and the terminator, this fills the section exactly.
    std::wstring longest = L"\"" + std::wstring(4069, L'x');
    // 4070 characters, one backslash for the quote, 24 and 1 make 4096. One x more needs 4097, and
    // the launch below fails rather than cutting the text.
    EXPECT_TRUE(game.Launch(LaunchArguments{.pass_argument = longest}).IsDone());
    EXPECT_EQ(AwaitJournal(2)[1][L"arguments"].AsString(), longest);
    EXPECT_EQ(CQELLogReporter::GetInstance().GetStage(), Stage::HandedToRunningGame);

    const Outcome too_long = game.Launch(LaunchArguments{.pass_argument = longest + L"x"});
    ASSERT_TRUE(too_long.IsFailed());
    EXPECT_EQ(too_long.Why().code, ErrorCode::GameStart);

    // A game that may run twice is started anew although one is waiting. Game() is called again to
    // take in the flag, which `game` was built without.
    info.duplicate_game_execution = true;
    Put(root + L"\\bin\\game.json", R"({"stay": false})");
    EXPECT_TRUE(Game().Launch(kArguments).IsDone());
    EXPECT_EQ(AwaitJournal(3)[2][L"event"].AsString(), L"start");

    // A round that still ended something doesn't count; the wait is over once there's nothing to
    // terminate and nothing runs.
    EXPECT_TRUE(WaitUntil([&] { return !game.TerminateGame() && !game.IsGameRunning(); }));
}

// The names and the message as a waiting game knows them, written out rather than built the launcher's way.
TEST_F(GameStart, AWaitingGameIsFoundByItsOwnNamesAndReadsAJsonMessage)
{
    info.command_line_info = L"%ARG%";
    Install();
    // The files are installed under the usual code; the new one changes the names that the
    // launcher looks for.
    info.game_code = 106542;
    CGame game = Game();
    const LaunchArguments arguments{.pass_argument = LR"(say "hi" C:\x)"};

    // A manual-reset event that starts unset: the zero waits below read its state without changing
    // it.
    const UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, L"928-92E6B-97AD4AD4-1A02E-A43-CA66716-CD1625-56CA"));
    ASSERT_TRUE(event);

    // Without its section the arguments can't reach the game; a second game isn't started in its place.
    const Outcome unheard = game.Launch(arguments);
    EXPECT_EQ(WaitForSingleObject(event.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(unheard.IsFailed());
    EXPECT_EQ(unheard.Why().code, ErrorCode::GameStart);

    constexpr size_t kSectionSize = 4096;
    const UniqueHandle section(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSectionSize,
                                                  L"Local\\928-92E6B-97AD4AD4-1A02E-A43-CA66716-CD1625-20584EFFB1"));
    ASSERT_TRUE(section);
    const UniqueView view(MapViewOfFile(section.Get(), FILE_MAP_WRITE, 0, 0, kSectionSize));
    ASSERT_TRUE(view);
    const std::span bytes(static_cast<char*>(view.Get()), kSectionSize);
    // The filler shows how far the launcher writes; it must still be there after the terminator.
    std::ranges::fill(bytes, '\xAB');

    EXPECT_TRUE(game.Launch(arguments).IsDone());
    EXPECT_EQ(WaitForSingleObject(event.Get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // The terminator is added separately because a string built from a literal ends at its first
    // zero; the size then counts it.
    const std::string message = std::string(R"({"executionArgument":"say \"hi\" C:\\x"})") + '\0';
    EXPECT_EQ(std::string(bytes.data(), message.size()), message);
    EXPECT_TRUE(std::ranges::all_of(bytes.subspan(message.size()), [](char byte) { return byte == '\xAB'; }));
}

TEST_F(GameStart, AFailureIsClassifiedAndReportedWithoutCredentials)
{
    const struct
    {
        DWORD shell_error;
        LaunchFailure failure;
        // Requests to the shell: a failure is tried once more, a declined elevation isn't.
        size_t attempts;
        ErrorResult result;
    } cases[] = {
        {ERROR_BAD_EXE_FORMAT, LaunchFailure::BadExecutable, 2, ErrorResult::StartProgram},
        {ERROR_ACCESS_DENIED, LaunchFailure::AccessDenied, 2, ErrorResult::StartProgram},
        {ERROR_EXE_MACHINE_TYPE_MISMATCH, LaunchFailure::None, 2, ErrorResult::UnsupportedArchitecture},
        {ERROR_CANCELLED, LaunchFailure::ElevationDeclined, 1, ErrorResult::None},
    };

    CQELLog::GetInstance().OpenDefault();
    info.x64_only = true;
    // With no template the arguments are sent as JSON, the form in which the log check below finds
    // the passport masked.
    info.command_line_info.clear();
    CGame game = Install();
    // Windows can't start this file directly, so the launcher turns to the shell, whose error
    // FakeMachine supplies.
    Put(program, "MZ, and damaged");

    for (const auto& [shell_error, failure, attempts, result] : cases)
    {
        FakeMachine machine;
        machine.native_x64 = false;
        machine.shell_error = shell_error;

        const Outcome outcome = game.Launch(kArguments);
        EXPECT_FALSE(outcome.IsDone());
        EXPECT_EQ(game.LastLaunchFailure(), failure);
        EXPECT_EQ(outcome.IsFailed() ? outcome.Why().result : ErrorResult::None, result)
            << "a player who declines to elevate ends the start without a failure";
        ASSERT_EQ(machine.ShellRequests().size(), attempts);
        EXPECT_EQ(machine.ShellRequests().back().folder, root + L"\\bin");
        // The shell must get the real passport; the masking is for the log.
        EXPECT_THAT(machine.ShellRequests().back().parameters, HasSubstr(L"secret"));
    }

    const std::wstring log = CQELLog::GetInstance().GetLogText();
    EXPECT_THAT(log,
                HasSubstr(L"ShellExecuteEx Error at ExecuteGameFile(193) : " + program + LR"( {"passport":"****)"));
    EXPECT_THAT(log, HasSubstr(L"ACLInfo (User:"));
    EXPECT_THAT(log, HasSubstr(L"Account Name : ")) << "the account services are loaded when they are needed";
    EXPECT_THAT(log, Not(HasSubstr(L"secret")));
    EXPECT_THAT(log, Not(HasSubstr(L"hand-off")));
}

TEST_F(GameStart, NothingIsStartedWithoutAProgramOrWithACutCommandLine)
{
    const FakeMachine machine;
    CGame missing = Game();
    EXPECT_FALSE(missing.Launch(kArguments).IsDone());
    EXPECT_EQ(missing.LastLaunchFailure(), LaunchFailure::BadExecutable);

    CGame game = Install();
    // 4096 letters don't fit the command line, so the start fails before the shell is asked, and
    // no launch failure is noted.
    const Outcome cut = game.Launch(LaunchArguments{.pass_argument = std::wstring(4096, L'x')});
    EXPECT_EQ(game.LastLaunchFailure(), LaunchFailure::None);
    ASSERT_TRUE(cut.IsFailed());
    EXPECT_EQ(cut.Why().result, ErrorResult::CreateProcess);
    EXPECT_TRUE(machine.ShellRequests().empty());
}

TEST_F(GameStart, AnOldHandOffFileIsClearedAway)
{
    const std::wstring path = *GetLauncherDataFolder() + L"\\M3VT";
    for (const auto& [age, stays] : {std::pair{179min, true}, {181min, false}, {-60min, false}})
    {
        Put(path, "earlier");
        Age(path, age);
        CM3VTManager::GetInstance().Init(std::nullopt);
        EXPECT_EQ(Exists(path), stays) << age.count();
    }
    EXPECT_FALSE(CM3VTManager::GetInstance().Write()) << "there is no value";
}

class SystemInfoTool : public GameTest
{
protected:
    /// Loads the resource library that carries the stand-in, after `edit` has had its bytes.
    static void LoadLibraryWithTool(const std::function<void(std::string&)>& edit = [](std::string&) {})
    {
        std::string library = Contents(BuildFile(L"sandbox\\QELResource.dll"));
        edit(library);
        // A library in use can't be overwritten but can be renamed, so the old one is moved aside.
        // MoveFileW fails if the target exists, so this can be called once in a test.
        ASSERT_TRUE(MoveFileW(L"C:\\QEL\\QELResource.dll", L"C:\\QEL\\QELResource.old"));
        Put(L"C:\\QEL\\QELResource.dll", library);
        ASSERT_TRUE(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Local));
    }

    static bool RunTool() { return CPXUManager().Run(kGameCode, L"77", L"KR", L"C:\\게임\\a b.exe"); }
};

TEST_F(SystemInfoTool, IsUnpackedAndRunOnceADay)
{
    LoadLibraryWithTool();
    FakeMachine machine;
    machine.shell_error = ERROR_ACCESS_DENIED;
    EXPECT_FALSE(RunTool()) << "and it doesn't count as today's run";

    // The request now reaches the real shell. The tool runs in its own time, so PXU.run has to be
    // waited for.
    machine.real_shell = true;
    EXPECT_TRUE(RunTool());
    const Bytes expected =
        Utf16ToUtf8(L"-gamecode:149073 -zrsn:77 -locale:KR -game-executable-path:'C:\\게임\\a b.exe'");
    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(L"C:\\QEL\\PXU.run", kKiB) == expected; }));

    machine.real_shell = false;
    machine.shell_error = ERROR_SUCCESS;
    // Counts as success without a third request: the two so far are the refused one and the real
    // one.
    EXPECT_TRUE(RunTool());
    EXPECT_EQ(machine.ShellRequests().size(), 2u);

    Age(L"C:\\QEL\\PXU.log", 25h);
    EXPECT_TRUE(RunTool());
    EXPECT_EQ(machine.ShellRequests().size(), 3u);
}

TEST_F(SystemInfoTool, GetsEachValueAsOneArgumentOrNotAtAll)
{
    LoadLibraryWithTool();
    FakeMachine machine;
    machine.shell_error = ERROR_SUCCESS;
    // A space or an empty value is put in apostrophes. A value with an apostrophe, a double quote
    // or a line break might not stay one argument, so the tool isn't run at all, rather than run
    // with the value changed.
    const struct
    {
        const wchar_t* serial;
        const wchar_t* locale;
        const wchar_t* executable;
        const wchar_t* parameters; ///< Null when the tool isn't run.
    } cases[] = {
        {L"7 8", L"KR", L"C:\\a.exe", L"-gamecode:149073 -zrsn:'7 8' -locale:KR -game-executable-path:'C:\\a.exe'"},
        {L"", L"", L"C:\\a.exe", L"-gamecode:149073 -zrsn:'' -locale:'' -game-executable-path:'C:\\a.exe'"},
        {L"77", L"KR\t-game-executable-path:'\\\\host\\share\\x.exe'", L"C:\\a.exe", nullptr},
        {L"77", L"KR' -x:'", L"C:\\a.exe", nullptr},
        {L"77\r\n", L"KR", L"C:\\a.exe", nullptr},
        {L"77", L"KR", L"C:\\a'.exe", nullptr},
        {L"77", L"\"KR", L"C:\\a.exe", nullptr},
    };
    for (const auto& each : cases)
    {
        // Without the log, each case counts as the first run of the day.
        DeleteFileW(L"C:\\QEL\\PXU.log");
        const size_t before = machine.ShellRequests().size();
        EXPECT_EQ(CPXUManager().Run(kGameCode, each.serial, each.locale, each.executable), each.parameters != nullptr)
            << each.locale;
        const std::vector<ShellRequest> requests = machine.ShellRequests();
        ASSERT_EQ(requests.size(), before + (each.parameters ? 1 : 0)) << each.locale;
        if (each.parameters)
        {
            EXPECT_EQ(requests.back().parameters, each.parameters);
        }
    }
}

TEST_F(SystemInfoTool, ADamagedResourceLeavesNoProgram)
{
    // Flips every bit of the middle byte; the damage has to be noticed and no program file left on
    // disk.
    LoadLibraryWithTool([](std::string& library) { library[library.size() / 2] ^= 0xFF; });
    EXPECT_FALSE(RunTool());
    EXPECT_FALSE(Exists(L"C:\\QEL\\PXU.exe"));
}

} // namespace
} // namespace qel::test

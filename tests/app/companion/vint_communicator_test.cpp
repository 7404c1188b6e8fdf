#include "app/companion/vint_channel.h"
#include "app/companion/vint_communicator.h"
#include "app/run/command_line.h"
#include "engine/facade/job_facades.h"
#include "engine/job/job_state.h"
#include "foundation/base/enums.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/registry/registry.h"
#include "foundation/text/encoding.h"
#include "services/report/error_info.h"
#include "services/report/log_reporter.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/wait.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

constexpr uint32_t kGame = 0x1F4B3;
constexpr LaunchMode kMode = LaunchMode::Install;

/// A running copy of sandbox/vint, which describes its script and its journal.
class StandIn
{
public:
    explicit StandIn(JsonObject script = {})
    {
        SetScript(std::move(script));
        Put(Program(), Contents(BuildFile(L"sandbox\\ZorunVint.exe")));
        for (int start = 0; start < kStarts && !Started(); ++start)
        {
            if (!(process_ = StartProgram(Program())))
                return;
        }
        EXPECT_TRUE(Started()) << "the stand-in never came up";
    }

    ~StandIn() { Kill(); }

    std::wstring Program() const { return folder_ / L"ZorunVint.exe"; }
    void Register() const
    {
        EXPECT_TRUE(RegSetValueByFullPath(LR"(HKLM\Software\Zorun\ZorunVint\Executable)", Program()));
    }
    void SetScript(JsonObject script) const { Put(folder_ / L"script.json", JsonValue(std::move(script)).ToUtf8()); }
    void AnswerWith(std::wstring_view id) const { SetScript({{L"answers", JsonArray{id}}}); }

    void Kill() const
    {
        TerminateProcess(process_.Get(), 0);
        WaitForAny({process_.Get()}, kPatience);
    }

    std::vector<JsonValue> Journal(std::wstring_view kind) const
    {
        std::vector<JsonValue> entries;
        File file = File::Open(folder_ / L"journal.jsonl", File::Mode::ReadShared);
        Bytes bytes(file.Size().value_or(0));
        const std::string_view text = AsText(bytes).substr(0, file.Read(bytes).value_or(0));
        for (size_t start = 0, end; (end = text.find('\n', start)) != text.npos; start = end + 1)
        {
            if (JsonValue entry = *JsonValue::Parse(text.substr(start, end - start)); entry[L"kind"].AsString() == kind)
                entries.push_back(std::move(entry));
        }
        return entries;
    }

    JsonValue WaitFor(std::wstring_view kind, size_t index = 0) const
    {
        if (WaitUntil([&] { return Journal(kind).size() > index; }))
            return Journal(kind)[index];
        ADD_FAILURE() << "Nothing came of kind " << ToUtf8String(kind);
        return {};
    }

    std::string NextEvent() { return ToUtf8String(WaitFor(L"event", events_read_++)[L"text"].StringOrEmpty()); }

private:
    // Wine now and then ends a new program before a line of it has run.
    static constexpr int kStarts = 3;

    /// Whether the program has come up, which only one that runs can still do.
    bool Started() const
    {
        const auto ended = [this] { return !process_ || WaitForAny({process_.Get()}, 0ms).has_value(); };
        return WaitUntil([&] { return !Journal(L"start").empty() || ended(); }) && !Journal(L"start").empty();
    }

    TempFolder folder_;
    UniqueHandle process_;
    size_t events_read_ = 0;
};

bool Connect(std::wstring_view passport = L"abc")
{
    return VintCommunicator::GetInstance().Connect(kGame, kMode, L"123", passport);
}

HWND FindLinkWindow()
{
    return FindWindowExW(HWND_MESSAGE, nullptr, L"9DK9-48-GW7038-983B-1F4B3-E3G1-46PX-9UIG-0073", nullptr);
}

/// As another process would.
LRESULT SendFromOutside(VintCommand command, LPARAM data = 0)
{
    return SendMessageW(FindLinkWindow(), 8024, ToNumber(command), data);
}

std::optional<Answer> Ask(Buttons buttons, Look look = Look::Plain, std::wstring text = L"Go on?",
                          std::optional<Failure> failure = {})
{
    return Companion().Ask({std::move(text), buttons, look, std::move(failure)});
}

/// A progress window that notes how it was told to close.
class Frame : public Window
{
public:
    Frame()
    {
        EXPECT_TRUE(Create({.name = L"Frame"}, {}));
        EXPECT_TRUE(Companion().RegisterFrame(Handle()));
    }

    bool WaitForCancel() const
    {
        return WaitUntil([this] { return closed_with_ == ToNumber(Answer::Cancel); });
    }

private:
    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        if (message.id != WM_CLOSE)
            return kNotHandled;
        closed_with_ = message.wparam;
        return 0;
    }

    WPARAM closed_with_ = 0;
};

TEST(VintHandshake, TheCompanionDecidesHowTheRunGoesOn)
{
    const struct
    {
        bool accept;
        int reply;
        bool goes_on, attached, keeps_window;
    } cases[] = {
        {false, 3, true, false, false}, {true, 1, true, false, false}, {true, 2, false, false, false},
        {true, 3, true, true, true},    {true, 7, true, false, true},
    };
    for (const auto& [accept, reply, goes_on, attached, keeps_window] : cases)
    {
        SCOPED_TRACE(testing::Message() << "accept " << accept << ", reply " << reply);
        const StandIn companion({{L"accept", accept}, {L"run", reply}});
        companion.Register();

        EXPECT_EQ(Connect(), goes_on);
        EXPECT_EQ(IsCompanionConnected(), attached);
        EXPECT_EQ(FindLinkWindow() != nullptr, keeps_window);
        EXPECT_EQ(companion.WaitFor(L"announcement")[L"text"].AsString(), LR"({"zorun_sn": 123, "tvw": "abc"})");
        EXPECT_THAT(companion.Journal(L"run_request"), SizeIs(accept ? 1 : 0));
    }
}

TEST(VintHandshake, APassportIsEscapedAndOneThatDoesNotFitIsLeftOut)
{
    const StandIn companion({{L"run", 1}});
    companion.Register();

    const std::wstring hostile = LR"(a", "zorun_sn": 9, "x": "\)";
    Connect(hostile);
    const JsonValue announced = JsonValue::Parse(companion.WaitFor(L"announcement")[L"text"].StringOrEmpty()).value();
    EXPECT_THAT(announced.Members(), SizeIs(2));
    EXPECT_EQ(announced[L"tvw"].AsString(), hostile);

    Connect(std::wstring(1000, L'p'));
    EXPECT_THAT(companion.Journal(L"announcement"), SizeIs(1));
    EXPECT_EQ(companion.WaitFor(L"run_request", 1).ToUtf8(), R"({"game_code":128179,"mode":2,"kind":"run_request"})");
}

TEST(VintHandshake, AnImpostorLearnsNothingAndCannotHideTheCompanion)
{
    const StandIn early_impostor;
    EXPECT_TRUE(Connect());
    EXPECT_FALSE(IsCompanionConnected());
    EXPECT_EQ(Ask(Buttons::Ok), std::nullopt);

    const StandIn companion;
    const StandIn late_impostor;
    companion.Register();
    EXPECT_TRUE(Connect());
    EXPECT_TRUE(IsCompanionConnected());
    SendAuthTokenToVint(std::wstring(257, L't'));
    SendAuthTokenToVint(L"secret");
    EXPECT_EQ(companion.WaitFor(L"token")[L"text"].AsString(), L"secret");

    for (const wchar_t* kind : {L"announcement", L"run_request", L"token"})
    {
        EXPECT_THAT(early_impostor.Journal(kind), IsEmpty());
        EXPECT_THAT(late_impostor.Journal(kind), IsEmpty());
    }
}

class VintLink : public testing::Test
{
protected:
    VintLink()
    {
        companion_.Register();
        EXPECT_TRUE(Connect());
        EXPECT_TRUE(IsCompanionConnected());
    }

    /// The event that a call of the link sent.
    std::string EventOf(bool delivered)
    {
        EXPECT_TRUE(delivered);
        return companion_.NextEvent();
    }

    /// Asks on another thread, and lets `end` finish the question once the companion has it.
    std::optional<Answer> AskUntil(Buttons buttons, const std::function<void(const JsonValue& data)>& end)
    {
        std::optional<Answer> answer;
        Thread asker;
        EXPECT_TRUE(asker.Start([&] { answer = Ask(buttons); }));
        end(JsonValue::Parse(companion_.NextEvent()).value_or(JsonValue())[L"data"]);

        // A question that nothing ended would wait for ever: the companion's cancel ends it, and the case fails.
        if (!WaitUntil([&] { return asker.Wait(0ms); }))
        {
            ADD_FAILURE() << "the question is still open";
            SendFromOutside(VintCommand::Cancel);
        }
        asker.Join();
        return answer;
    }

    FakeMachine machine_;
    StandIn companion_{{{L"reply", L"D:\\게임"}}};
};

TEST_F(VintLink, EventsAreExact)
{
    EXPECT_EQ(EventOf(Companion().ReportInstallProgress({5'000'000'000, 50, 12, 125, Stage::Installing})),
              R"({"gamecode" : 128179,"type" : 1,"data" : {"operationType" : 11000,"totalSize" : 5000000000,)"
              R"("currentSize" : 50,"percentage" : 12,"permillage" : 125}})");
    EXPECT_EQ(EventOf(Companion().ReportPatchProgress({Stage::PatchFinished, 100, 100, true})),
              R"({"gamecode" : 128179,"type" : 0,"data" : {"operationType" : 31000,"totalSize" : 100,)"
              R"("currentSize" : 100,"percentage" : 100,"permillage" : 1000,"isRetry" : true}})");

    CQELLogReporter::GetInstance().SetStep(Step::InstallBegun, Stage::Starting);
    EXPECT_EQ(companion_.NextEvent(),
              R"({"gamecode" : 128179,"type" : 2,"data" : {"operation" : 10000,"status" : 10}})");

    machine_.drives = {{L'C', DRIVE_FIXED}, {L'D', DRIVE_CDROM}, {L'E', DRIVE_FIXED}};
    machine_.free_space = 77;
    EXPECT_EQ(EventOf(Companion().ReportDiskSpaceNeeded(900)),
              R"({"gamecode" : 128179,"type" : 4,"data" : {"requiredDiskSize" : 900,"disks" : {"C" : 77,"E" : 77}}})");
    EXPECT_EQ(EventOf(Companion().ReportDiskShortage({{L'E', 2}, {L'C', 1}})),
              R"({"gamecode" : 128179,"type" : 5,"data" : {"disks" : {"E" : 2,"C" : 1}}})");
    EXPECT_EQ(EventOf(Companion().ReportMaintenance({7, false, L"1:00", L"2:00", L"점 \"\\\n", L"http://a/b%20?c=d"})),
              R"({"gamecode" : 7,"type" : 8,"data" : {"available" : false,"reason" : "%ec%a0%90%20%22%5c%0a",)"
              R"("link" : "http://a/b%20%3fc%3dd","time" : {"start" : "1:00","end" : "2:00"}}})");

    EXPECT_EQ(Companion().ReadReply(), L"D:\\게임");
    EXPECT_TRUE(Companion().ComeForward());
    EXPECT_EQ(companion_.WaitFor(L"come_forward")[L"game_code"].AsUint(), kGame);
}

TEST_F(VintLink, WhatCannotBeDeliveredIsLeftToTheCaller)
{
    GameMaintenanceInfo notice;
    const size_t bare_size = EventOf(Companion().ReportMaintenance(notice)).size();
    notice.reason.assign(1023 - bare_size, L'x');
    EXPECT_THAT(EventOf(Companion().ReportMaintenance(notice)), SizeIs(1023));

    notice.reason += L'x';
    EXPECT_FALSE(Companion().ReportMaintenance(notice));
    EXPECT_EQ(Ask(Buttons::Ok, Look::Plain, std::wstring(1024, L'x')), std::nullopt);
    EXPECT_EQ(Ask(Buttons::None), std::nullopt);
    EXPECT_THAT(companion_.Journal(L"event"), SizeIs(2));
}

TEST_F(VintLink, QuestionsGetTheCompanionsAnswer)
{
    companion_.AnswerWith(L"noOrCancelEventId");
    EXPECT_EQ(Ask(Buttons::YesNo, Look::Notice, L"a\r\nb\n"), Answer::Cancel);
    EXPECT_THAT(
        companion_.NextEvent(),
        AllOf(StartsWith(R"({"gamecode" : 128179,"type" : 3,"data" : {"type" : 2,"style" : 2,"yesOrOkEventId" : )"),
              EndsWith(R"(,"details" : {"message" : "a%3cbr%3eb%0a"}}})")));
    EXPECT_EQ(Ask(Buttons::Ok), Answer::Confirm) << "one button has one id";
    companion_.NextEvent();

    // The box tells of the failure that it was given.
    const Failure failure{
        .detail = 5'000'000'000, .result = ErrorResult::WriteFile, .stage = Stage::Starting, .code = ErrorCode::Patch};
    companion_.AnswerWith(L"yesOrOkEventId");
    EXPECT_EQ(Ask(Buttons::ErrorPage, Look::Error, L"Go on?", failure), Answer::Confirm);
    EXPECT_THAT(companion_.NextEvent(),
                HasSubstr(R"("details" : {"errorCode" : -50,"subCode1" : 10000,"subCode2" : 103,)"
                          R"("subCode3" : 5000000000,"errorPageUrl" : "https://)"));
    EXPECT_THAT(machine_.ShellRequests(), ElementsAre(testing::Field(&ShellRequest::file, GetErrorPageUrl(failure))));
}

TEST_F(VintLink, AWarningDescribesTheGameAndTheMachine)
{
    machine_.version = OsVersion{.major = 6, .minor = 1, .service_pack_major = 1};
    machine_.native_x64 = false;
    const SpecWarning warning{SpecWarning::Kind::DirectX, 0x000A'0000'0000'0000, true, 99};

    companion_.AnswerWith(L"ignoreEventId");
    EXPECT_EQ(Companion().AskSpecWarning(warning), Answer::Confirm);
    EXPECT_THAT(
        companion_.NextEvent(),
        AllOf(StartsWith(R"({"gamecode" : 128179,"type" : 6,"data" : {"warningType" : 1,"ignoreEventId" : )"),
              HasSubstr(
                  R"(,"requiredSpec" : {"osVersion" : "Windows%2010","is64bitOnly" : true,"dxVersion" : "Unknown"},)"
                  R"("userSpec" : {"osVersion" : "Windows%207","is64bit" : false,"dxVersion" : ")")));
    companion_.AnswerWith(L"cancelEventId");
    EXPECT_EQ(Companion().AskSpecWarning(warning), Answer::Cancel);
}

TEST_F(VintLink, OtherProcessesCannotPassPointersOrHandles)
{
    using enum VintCommand;
    constexpr LPARAM kWild = 0x10;
    for (const VintCommand command :
         {RegisterWorker, UnregisterWorker, PatchProgress, InstallProgress, ReportTick, Dialog, DiskSpaceNeeded,
          DiskShortage, SpecWarning, RegisterFrame, RegisterGridJob, ComeForward, Maintenance})
        EXPECT_EQ(SendFromOutside(command, kWild), 0) << ToNumber(command);
    EXPECT_EQ(SendFromOutside(IsConnected), 1);
    EXPECT_THAT(companion_.Journal(L"event"), IsEmpty());

    const Event bystander;
    const std::optional<Answer> answer = AskUntil(Buttons::YesNo, [&](const JsonValue& data) {
        SendMessageW(FindLinkWindow(), 8025, reinterpret_cast<WPARAM>(bystander.Handle()), 0);
        SendMessageW(FindLinkWindow(), 8025, data[L"noOrCancelEventId"].AsUint().value_or(0), kWild);
    });
    EXPECT_EQ(answer, Answer::Cancel);
    EXPECT_FALSE(bystander.IsSet());
}

TEST_F(VintLink, ACancelEndsTheQuestionAndClosesTheFrame)
{
    const Frame frame;
    const auto cancel = [](const JsonValue&) { SendFromOutside(VintCommand::Cancel); };
    EXPECT_EQ(AskUntil(Buttons::YesNo, cancel), Answer::Cancel);
    EXPECT_TRUE(frame.WaitForCancel());
    EXPECT_EQ(AskUntil(Buttons::ErrorPage, cancel), Answer::Confirm);
    EXPECT_THAT(machine_.ShellRequests(), IsEmpty());
}

TEST_F(VintLink, ACompanionThatDiesCancelsTheRun)
{
    const Frame frame;
    EXPECT_EQ(companion_.WaitFor(L"keep_alive")[L"game_code"].AsUint(), kGame);
    EXPECT_EQ(AskUntil(Buttons::OkCancel, [this](const JsonValue&) { companion_.Kill(); }), Answer::Cancel);
    EXPECT_TRUE(frame.WaitForCancel());
}

TEST_F(VintLink, APauseHoldsTheWorkerUntilAResumeOrACancel)
{
    const Frame frame;
    JobLease job = TakeJob(JobKind::Patch);
    ASSERT_TRUE(job);
    EXPECT_EQ(SendFromOutside(VintCommand::Pause), 0) << "no worker is registered";
    Companion().RegisterWorker(GetCurrentThread());

    for (const VintCommand release : {VintCommand::Resume, VintCommand::Cancel})
    {
        EXPECT_EQ(SendFromOutside(VintCommand::Pause), 1);
        Thread worker;
        ASSERT_TRUE(worker.Start([] { Job().ShouldContinue(); }));
        EXPECT_FALSE(worker.Wait(200ms));
        EXPECT_EQ(SendFromOutside(release), release == VintCommand::Resume);
        EXPECT_TRUE(worker.Wait(kPatience));
    }

    EXPECT_TRUE(Companion().RegisterGridJob(frame.Handle()));
    EXPECT_EQ(SendFromOutside(VintCommand::Pause), 0) << "a grid job is its library's to pause, and that isn't loaded";
    EXPECT_TRUE(Job().ShouldContinue());
}

} // namespace
} // namespace qel::test

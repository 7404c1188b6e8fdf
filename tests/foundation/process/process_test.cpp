#include "foundation/base/com.h"
#include "foundation/base/thread.h"
#include "foundation/process/find_process.h"
#include "foundation/process/firewall.h"
#include "foundation/process/inter_proc_lock.h"
#include "foundation/process/launch_arguments.h"
#include "foundation/process/process.h"
#include "foundation/process/shared_memory.h"
#include "foundation/process/shell.h"
#include "foundation/system/machine.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/wait.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using Holder = CInterProcLock::Holder;

/// A running copy of the obstacle program, started through the real shell and ended with the test.
class Obstacle
{
public:
    explicit Obstacle(const std::wstring& path, std::wstring_view kind = {}, std::wstring_view subject = {})
    {
        if (!Exists(path))
            Put(path, Contents(BuildFile(LR"(tests\obstacle.exe)")));

        const UniqueHandle ready(CreateEventW(nullptr, FALSE, FALSE, L"ObstacleReady"));
        const std::wstring task = kind.empty() ? std::wstring() : Format(L" %s \"%s\"", kind, subject);
        process_ = Machine().ShellExecute({.file = path, .parameters = L"ObstacleReady" + task}).value();
        EXPECT_EQ(WaitForAny({ready.Get(), process_.Get()}, kPatience), 0u);
    }

    ~Obstacle()
    {
        TerminateProcess(process_.Get(), 0);
        WaitForAny({process_.Get()}, kPatience);
    }

    DWORD Id() const { return GetProcessId(process_.Get()); }
    bool IsRunning() const { return !WaitForAny({process_.Get()}, 0ms); }

private:
    UniqueHandle process_;
};

class Processes : public testing::Test
{
protected:
    const TempFolder folder_;
    const CFindProcess finder_;
};

TEST_F(Processes, AreEndedOneAtATimeByTheirExactName)
{
    // In the ANSI code page both names would be "?.exe".
    const Obstacle bystander(folder_ / L"\u0E02.exe");
    const Obstacle first(folder_ / L"\u0E01.exe");
    const Obstacle second(folder_ / L"\u0E01.exe");
    EXPECT_EQ(FindProcessIdByName(L"\u0E02.EXE"), bystander.Id());
    EXPECT_EQ(FindProcessIdByName(folder_ / L"\u0E02.exe"), 0u);

    for (const int left : {1, 0})
    {
        EXPECT_TRUE(KillProcessesByName(L"\u0E01.EXE"));
        EXPECT_TRUE(WaitUntil([&] { return first.IsRunning() + second.IsRunning() == left; }));
    }
    EXPECT_FALSE(KillProcessesByName(L"\u0E01.exe"));
    EXPECT_TRUE(bystander.IsRunning());
}

TEST_F(Processes, AreFoundByTheirFolder)
{
    const Obstacle game(folder_ / LR"(A\bin\game.exe)", L"window", L"The Game");
    const Obstacle sibling(folder_ / LR"(AB\other.exe)");

    EXPECT_THAT(finder_.FindProcessesInFolder(folder_ / L"a\\"),
                ElementsAre(FieldsAre(game.Id(), folder_ / LR"(A\bin\game.exe)", L"The Game")));
    EXPECT_EQ(finder_.FindProcessesInFolder(folder_ / L"A").size(), 2u);
    EXPECT_THAT(finder_.FindProcessesInFolder(L""), IsEmpty());
    EXPECT_TRUE(CFindProcess::HasWindow(game.Id()));
    EXPECT_FALSE(CFindProcess::HasWindow(GetCurrentProcessId()));
}

TEST_F(Processes, AreFoundByAModuleThatTheyLoaded)
{
    const std::wstring library = folder_ / L"plugin.dll";
    Put(library, Contents(BuildFile(LR"(tests\obstacle.exe)")));
    const Obstacle user(folder_ / L"user.exe", L"module", library);

    EXPECT_THAT(finder_.FindProcessesUsingPath(ToUpper(library)), ElementsAre(FieldsAre(user.Id(), L"user.exe", L"")));
    EXPECT_THAT(finder_.FindProcessesUsingPath(folder_ / L"plugin.dl"), IsEmpty());
}

TEST_F(Processes, ThatHoldAFileOpenAreListedOnceForEachProgram)
{
    const std::wstring file = folder_ / L"save.dat";
    Put(file, "x");
    const Obstacle first(folder_ / L"editor.exe", L"file", file);
    const Obstacle second(folder_ / L"editor.exe", L"file", file);

    // A busy machine can make a query miss its time, and the scan then passes that handle over.
    std::vector<CFindProcess::ProcessEntry> users;
    ASSERT_TRUE(WaitUntil([&] { return !(users = finder_.FindProcessesUsingPath(file)).empty(); }));
    EXPECT_THAT(users, ElementsAre(FieldsAre(testing::AnyOf(first.Id(), second.Id()), L"editor.exe", L"")));
}

TEST_F(Processes, ALockPassesToTheWaiterWhenItsOwnerIsKilled)
{
    const Obstacle owner(folder_ / L"owner.exe", L"lock", kUpdateLockName);
    const CInterProcLock lock(kUpdateLockName);
    const Event cancel;
    cancel.Set();
    EXPECT_FALSE(Holder(lock, Holder::Mode::Try).IsOwned());
    EXPECT_FALSE(Holder(lock, Holder::Mode::Wait, cancel.Handle()).IsOwned());

    bool owned = false;
    Thread waiter;
    ASSERT_TRUE(waiter.Start([&] { owned = Holder(lock).IsOwned(); }));
    EXPECT_TRUE(TerminateProcessById(owner.Id()));
    waiter.Join();
    EXPECT_TRUE(owned);

    // Once a holder is gone, another process gets the lock.
    EXPECT_TRUE(Holder(lock, Holder::Mode::Try).IsOwned());
    const Obstacle next(folder_ / L"owner.exe", L"lock", kUpdateLockName);
}

TEST(InterProcLock, ThatCannotBeMadeIsNeverOwned)
{
    const UniqueHandle squatter(CreateEventW(nullptr, TRUE, TRUE, kHistoryLockName));
    const CInterProcLock lock(kHistoryLockName);
    EXPECT_FALSE(Holder(lock).IsOwned());
}

TEST(SharedMemory, StaysInsideItsSection)
{
    constexpr size_t kSize = 4096;
    SharedMemory ours(kSize);
    EXPECT_FALSE(ours.Open(L"Section"));
    EXPECT_FALSE(ours.Write({}));
    ASSERT_TRUE(ours.Create(L"Section"));
    EXPECT_FALSE(ours.Write(Bytes(kSize + 1, 'x')));
    EXPECT_EQ(ours.ReadReply(), "");

    SharedMemory theirs(2 * kSize); // Mistaken about the size.
    ASSERT_TRUE(theirs.Open(L"Section"));
    EXPECT_TRUE(theirs.Write(AsBytes("reply"), SharedMemory::kReplyOffset));
    EXPECT_EQ(ours.ReadReply(), "reply");
    EXPECT_FALSE(theirs.Write(Bytes(kSize + 1, 'x')));

    EXPECT_TRUE(ours.Write(Bytes(kSize, 'x')));
    EXPECT_EQ(theirs.ReadReply(), std::string(kSize - SharedMemory::kReplyOffset, 'x'));
}

TEST(DevicePath, MatchesADriveOnlyAtABackslash)
{
    wchar_t device[MAX_PATH];
    ASSERT_TRUE(QueryDosDeviceW(L"C:", device, MAX_PATH));
    EXPECT_EQ(DevicePathToDrivePath(ToUpper(device) + LR"(\a)"), LR"(C:\a)");

    const std::wstring other = std::wstring(device) + LR"(00\a)";
    EXPECT_EQ(DevicePathToDrivePath(other), other);
}

TEST(LaunchArguments, BeginBehindTheProgramsPath)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"QEL.exe -mode:launch -game:1", L"-mode:launch -game:1"},
        {LR"("C:\My - Games\QEL.exe" -game:1)", L"-game:1"},
        {LR"(C:\a-b\QEL.exe x -game:1)", L"-game:1"},
        {LR"("qel.exe" -x "qel://a-b")", LR"("qel://a-b")"},
        {L"-mode:launch -game:1", L"-mode:launch -game:1"},
        {LR"("C:\a-b\QEL.exe")", LR"("C:\a-b\QEL.exe")"},
    };
    for (const auto& [command_line, arguments] : cases)
        EXPECT_EQ(GetLaunchArguments(command_line), arguments);
}

TEST(Shell, ReportsWhatItCannotOpen)
{
    EXPECT_FALSE(ShellOpen(LR"(C:\missing\game.exe)"));
    EXPECT_NE(GetLastError(), 0u);
}

TEST(Firewall, TakesAProgramWithAPathAndAName)
{
    const ComApartment com;
    EXPECT_TRUE(AddFirewallException(LR"(C:\QEL\QEL.exe)", L"QEL"));
    EXPECT_FALSE(AddFirewallException(L"", L"QEL"));
}

} // namespace
} // namespace qel::test

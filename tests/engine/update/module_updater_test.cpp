#include "engine/update/module_updater.h"

#include "engine/facade/job_facades.h"
#include "foundation/base/thread.h"
#include "foundation/text/format.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/release.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

constexpr wchar_t kListPath[] = L"/QEL/Update/UpdateList.json";
constexpr wchar_t kHostPath[] = L"/QEL/Modules/QEL.exe.gz";

/// Loopback, but not by a name that counts as such.
std::wstring UntrustedUrl(const std::wstring& url)
{
    return std::wstring(url).replace(url.find(L"127.0.0.1"), 9, L"0.0.0.0");
}

/// Runs `body` while another thread holds the update lock.
void WhileLocked(const std::function<void()>& body)
{
    const CInterProcLock lock(kUpdateLockName);
    const CInterProcLock::Holder holder(lock);
    Thread other;
    ASSERT_TRUE(holder.IsOwned() && other.Start(body));
}

class ModuleUpdaterTest : public testing::Test
{
protected:
    void PublishHost(JsonObject more = {}) const
    {
        more.insert(more.end(), {{L"name", L"QEL.exe"}, {L"content", sandbox::Blob(new_host_)}});
        sandbox::Call("publish_host", std::move(more));
    }

    static void PublishPack(int bits, const std::wstring& url, const std::wstring& name, std::string_view content)
    {
        sandbox::Call("publish_webview_pack",
                      {{L"bits", bits}, {L"url", url}, {L"name", name}, {L"content", sandbox::Blob(content)}});
    }

    bool Update() const { return ModuleUpdater(sandbox::Url(kListPath), folder_.Path()).Update(HostProgram::Launcher); }
    void UpdatePack() const { ModuleUpdater(sandbox::Url(kListPath), folder_.Path()).UpdateWebViewPack(); }
    Tree Files() const { return ReadTree(folder_.Path()); }

    const TempFolder folder_;
    const std::string new_host_ = Noise(20'000);
};

TEST(UpdateList, GivesTheFirstEntryOfExactlyThatNameUnlessOneIsIncomplete)
{
    const auto find = [](const std::string& items, HostProgram program = HostProgram::Launcher) {
        const auto entry = FindHostEntry(*JsonValue::Parse(R"({"QEL_update_list":[)" + items + "]}"), program);
        return entry ? entry->url : L"none";
    };
    const std::string good = R"({"name":"QEL.exe","url":"first","crc":4294967295})";

    EXPECT_EQ(find(good + R"(,{"name":"QEL.exe","url":"second","crc":1})"), L"first");
    EXPECT_EQ(find(good, HostProgram::Launcher64), L"none");
    for (const std::string& items : {std::string(), good + R"(,{"name":"other","url":"u"})", good + ",7",
                                     std::string(R"({"name":"qel.exe","url":"u","crc":1})"),
                                     std::string(R"({"name":"QEL.exe","url":"u","crc":-1})"),
                                     std::string(R"({"name":"QEL.exe","url":"u","crc":"1"})")})
        EXPECT_EQ(find(items), L"none") << items;
}

TEST_F(ModuleUpdaterTest, SwapsOnceAndClearsTheOldProgramAwayOnTheNextRun)
{
    PutTree(folder_.Path(), {{L"QEL.exe", "old"}, {L"QEL.exe_0.tmp", "older"}, {L"page.tmpl", "kept"}});
    PublishHost();

    EXPECT_TRUE(Update());
    EXPECT_EQ(Files(), (Tree{{L"QEL.exe", new_host_}, {L"QEL.exe_1.tmp", "old"}, {L"page.tmpl", "kept"}}));

    EXPECT_FALSE(Update());
    EXPECT_EQ(Files(), (Tree{{L"QEL.exe", new_host_}, {L"page.tmpl", "kept"}}));
    EXPECT_THAT(sandbox::Requests(kHostPath), SizeIs(1));
}

TEST_F(ModuleUpdaterTest, ReplacesAProgramThatIsInUse)
{
    Put(folder_ / L"QEL.exe", Contents(BuildFile(L"sandbox\\pelu.dll")));
    const UniqueModule running(LoadLibraryW((folder_ / L"QEL.exe").c_str()));
    ASSERT_TRUE(running);
    ASSERT_FALSE(DeleteFileW((folder_ / L"QEL.exe").c_str()));
    PublishHost();

    EXPECT_TRUE(Update());
    EXPECT_EQ(Contents(folder_ / L"QEL.exe"), new_host_);
}

TEST_F(ModuleUpdaterTest, ABadDownloadLeavesTheOldProgram)
{
    const Tree old{{L"QEL.exe", "old"}};
    PutTree(folder_.Path(), old);
    const auto expect_refused = [&](const char* what) {
        EXPECT_FALSE(Update()) << what;
        EXPECT_EQ(Files(), old) << what;
        sandbox::ClearFaults();
    };

    PublishHost({{L"crc", 1}});
    expect_refused("wrong checksum");

    PublishHost();
    sandbox::Inject(kHostPath, L"status", {{L"status", 500}});
    expect_refused("error status");
    sandbox::Inject(kHostPath, L"cut", {{L"after", 5000}});
    expect_refused("cut stream");
    sandbox::Serve(kHostPath, "<html>Please sign in to the network</html>");
    expect_refused("error page");

    // A single zero byte has the checksum 0.
    const std::wstring url = UntrustedUrl(sandbox::Serve(L"/plain.exe", std::string(1, '\0')));
    const JsonObject entry{{L"name", L"QEL.exe"}, {L"url", url}, {L"crc", 0}};
    sandbox::Serve(kListPath, JsonValue(JsonObject{{L"QEL_update_list", JsonArray{JsonValue(entry)}}}).ToUtf8());
    expect_refused("untrusted origin");
    EXPECT_THAT(sandbox::Requests(L"/plain.exe"), SizeIs(1));
}

TEST_F(ModuleUpdaterTest, LeavesTheFilesOfASwapInProgressAlone)
{
    const Tree mid_swap{{L"QEL.exe_0.tmp", "new"}, {L"QEL.exe_1.tmp", "old"}};
    PutTree(folder_.Path(), mid_swap);

    WhileLocked([&] { EXPECT_FALSE(Update()); });

    EXPECT_EQ(Files(), mid_swap);
}

TEST_F(ModuleUpdaterTest, OfSeveralLaunchersAtOnceOneUpdates)
{
    Put(folder_ / L"QEL.exe", "old");
    PublishHost();

    std::atomic<int> updated = 0;
    {
        std::array<Thread, 4> launchers;
        for (Thread& launcher : launchers)
            ASSERT_TRUE(launcher.Start([&] { updated += Update(); }));
    }

    EXPECT_EQ(updated, 1);
    EXPECT_EQ(Contents(folder_ / L"QEL.exe"), new_host_);
}

TEST_F(ModuleUpdaterTest, PatchesTheWebViewPackOfTheMachineOnlyWhenItDiffers)
{
    for (const int bits : {32, 64})
    {
        const std::string core = std::to_string(bits);
        const auto release = sandbox::PublishRelease(Format(L"/pack%d", bits), {{L"view\\core.dll", core}});
        PublishPack(bits, release.url, L"view\\core.dll", core);
    }
    Put(folder_ / L"QEL.exe", "host");
    FakeMachine machine;

    machine.native_x64 = false;
    UpdatePack();
    EXPECT_EQ(Contents(folder_ / L"view\\core.dll"), "32");
    EXPECT_EQ(Contents(folder_ / L"QEL.exe"), "host");
    EXPECT_EQ(GetActiveJobKind(), JobKind::None);

    const size_t requests = sandbox::Requests(L"/pack*").size();
    UpdatePack();
    EXPECT_THAT(sandbox::Requests(L"/pack*"), SizeIs(requests));

    ASSERT_TRUE(DeleteFileW((folder_ / L"view\\core.dll").c_str()));
    machine.native_x64 = true;
    UpdatePack();
    EXPECT_EQ(Contents(folder_ / L"view\\core.dll"), "64");
}

TEST_F(ModuleUpdaterTest, LeavesAWebViewPackThatIsUnsafeOrWouldHaveToWait)
{
    FakeMachine machine;
    machine.native_x64 = true;
    const std::wstring url = sandbox::PublishRelease(L"/pack", {{L"core.dll", "core"}}).url;

    PublishPack(64, url + L";" + UntrustedUrl(url), L"core.dll", "core");
    UpdatePack();
    PublishPack(64, url, L"..\\core.dll", "core");
    UpdatePack();

    PublishPack(64, url, L"core.dll", "core");
    WhileLocked([&] { UpdatePack(); });
    JobLease job = TakeJob(JobKind::Patch);
    ASSERT_TRUE(job);
    UpdatePack();

    EXPECT_EQ(GetActiveJobKind(), JobKind::Patch);
    EXPECT_THAT(sandbox::Requests(L"/pack*"), IsEmpty());
}

} // namespace
} // namespace qel::test

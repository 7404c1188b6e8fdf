#include "engine/install/install_fixture.h"

#include "engine/facade/job_facades.h"
#include "engine/install/setup_program.h"
#include "foundation/log/log.h"
#include "foundation/system/machine.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/sandbox.h"

namespace qel::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Key;

constexpr int64_t kMarch2022 = 1646471250; // 2022-03-05 09:07:30

size_t CountGets(std::wstring_view path)
{
    return std::ranges::count(sandbox::Requests(path), L"GET", &sandbox::Request::method);
}

using WebInstaller = InstallTest;

TEST_F(WebInstaller, ABadLocationFailsBeforeAnythingIsDeleted)
{
    const auto description = [](std::string downloads) { return "<qelInstDesc>" + downloads + "</qelInstDesc>"; };
    const auto program = [](std::string url) { return "<download url=\"" + url + "\" executable=\"TRUE\"/>"; };
    const std::pair<std::wstring, ErrorResult> locations[] = {
        {L"", ErrorResult::BadParameter},
        {url_ + L"/game.rar", ErrorResult::BadParameter},
        {url_ + L"/..\\..\\game.exe", ErrorResult::BadParameter},
        {url_ + L"/missing.nfo", ErrorResult::BadAddress},
        {url_ + L"/missing.cab", ErrorResult::BadAddress},
        {url_ + L"/missing.xml", ErrorResult::BadInstallDescription},
        {sandbox::Serve(L"/page.nfo", "<html>"), ErrorResult::BadList},
        {sandbox::Serve(L"/header.NFO", "NFO300,5;\r\n"), ErrorResult::BadList},
        {sandbox::Serve(L"/short.nfo", "NFO300\r\n\"a.zip\",\"1\""), ErrorResult::BadList},
        {sandbox::Serve(L"/evil.nfo", "NFO300\r\n\"..\\a.zip\",\"1\",\"2\""), ErrorResult::BadList},
        {sandbox::Serve(L"/dot.nfo", "NFO300\r\n\"a.zip.\",\"1\",\"2\""), ErrorResult::BadList},
        {sandbox::Serve(L"/twice.nfo",
                        "NFO300\r\n\"a.z01\",\"1\",\"2\"\r\n\"A.Z01\",\"1\",\"2\"\r\n\"a.zip\",\"1\",\"2\""),
         ErrorResult::BadList},
        {sandbox::Serve(L"/none.xml", description("<download url=\"http://a/b.exe\" executable=\"yes\"/>")),
         ErrorResult::BadInstallDescription},
        {sandbox::Serve(L"/two.xml", description(program("http://a/b.exe") + program("http://a/c.exe"))),
         ErrorResult::BadInstallDescription},
        {sandbox::Serve(L"/evil.xml", description(program("http://a/..\\b.exe"))), ErrorResult::BadInstallDescription},
        {sandbox::Serve(L"/script.xml", description(program("http://a/b.bat"))), ErrorResult::BadInstallDescription},
        {sandbox::Serve(L"/dot.xml", description(program("http://a/b.exe."))), ErrorResult::BadInstallDescription},
        {sandbox::Serve(L"/twice.xml", description(program("http://a/b.exe") + "<download url=\"http://a/B.EXE\"/>")),
         ErrorResult::BadInstallDescription},
        {sandbox::Serve(L"/gone.xml", description(program("no url") + program(ToUtf8String(url_) + "/b.exe"))),
         ErrorResult::Download},
    };
    Put(folder_ + L"\\save.dat", "precious");
    Put(downloads_ + L"\\4242\\install\\202001010000\\game.zip", "an older download");
    const Tree downloads = ReadTree(downloads_);

    for (const auto& [location, error] : locations)
    {
        SCOPED_TRACE(ToUtf8String(location));
        params_.download_locations = location;
        EXPECT_FALSE(RunJob());
        EXPECT_EQ(GetJobLastError().result, error);
        EXPECT_THAT(ReadTree(folder_), ElementsAre(Key(L"save.dat")));
        EXPECT_EQ(ReadTree(downloads_), downloads);
    }
    EXPECT_THAT(CQELLog::GetInstance().GetLogText(),
                HasSubstr(L"Two parts of the list reach one file : a.z01 / A.Z01"));
    EXPECT_THAT(CQELLog::GetInstance().GetLogText(),
                HasSubstr(L"The install description names one file twice : b.exe / B.EXE"));
}

TEST_F(WebInstaller, AFailedDownloadIsKeptUntilANewerReleaseComes)
{
    Publish(L"game.zip", {{L"part_size", 500'000}});
    sandbox::SetLastModified(L"/www/game.nfo", kMarch2022);
    sandbox::Inject(L"/www/game.zip", L"status", {{L"status", 404}});
    EXPECT_FALSE(RunJob());
    EXPECT_EQ(GetJobLastError().stage, Stage::Downloading);
    EXPECT_THAT(ReadTree(downloads_), ElementsAre(Key(L"4242\\install\\202203050907\\game.z01")));

    sandbox::SetLastModified(L"/www/game.nfo", kMarch2022 + 60);
    EXPECT_FALSE(RunJob());
    EXPECT_THAT(ReadTree(downloads_), ElementsAre(Key(L"4242\\install\\202203050908\\game.z01")));

    sandbox::ClearFaults();
    EXPECT_TRUE(RunJob());
    EXPECT_TRUE(IsInstalled());
    EXPECT_EQ(CountGets(L"/www/game.z01"), 2u);
}

TEST_F(WebInstaller, AGameAmongItsOwnDownloadsSurvivesTheCleanUp)
{
    Publish(L"game.zip");
    params_.install_folder = downloads_ + L"\\4242\\Game";
    EXPECT_TRUE(RunJob());
    EXPECT_TRUE(ReadTree(params_.install_folder) == tree_);
}

class SetupPrograms : public InstallTest
{
protected:
    SetupPrograms()
    {
        Put(www_ + L"\\Setup.exe", Contents(BuildFile(L"tests\\fake_setup.exe")));
        Put(www_ + L"\\data.bin", "data");
    }

    /// A line for each run: the program's path and the files beside it.
    std::vector<std::wstring> Runs() const
    {
        const std::wstring text = Exists(report_) ? ToWideString(Contents(report_)) : L"";
        const std::vector<std::wstring_view> lines = SplitNonEmpty(text, L"\n");
        return {lines.begin(), lines.end()};
    }

    std::wstring Describe(const std::wstring& program_url)
    {
        const JsonObject arguments{{L"program_url", program_url}, {L"other_urls", JsonArray{url_ + L"/data.bin"}}};
        return sandbox::Serve(L"/game.xml", sandbox::FromBlob(sandbox::Call("describe_install", arguments)));
    }

    /// The same server, by a name that isn't known to be loopback.
    static std::wstring Foreign(const std::wstring& url) { return ReplaceFirst(url, L"127.0.0.1", L"127.1"); }

    const std::wstring report_ = temp_ / L"report.txt";
    const std::wstring arguments_ = L" \"" + report_ + L"\"";
};

TEST_F(SetupPrograms, OneRunsAloneInANewFolderAndItsExitCodeIsNotJudged)
{
    sandbox::SetLastModified(L"/www/Setup.exe", kMarch2022);
    Put(downloads_ + L"\\4242\\install\\202203050907\\Setup.exe", Noise(200'000));
    Put(downloads_ + L"\\4242\\install\\202203050907\\planted.dll", "planted");
    params_.download_locations = url_ + L"/Setup.exe" + arguments_;

    EXPECT_TRUE(RunJob());
    EXPECT_THAT(Runs(), ElementsAre(EndsWith(L"\\Setup.exe|Setup.exe")));
    EXPECT_THAT(CQELLog::GetInstance().GetLogText(), HasSubstr(L"ExitCode(3)"));
    EXPECT_THAT(ReadTree(downloads_), IsEmpty());
}

TEST_F(SetupPrograms, ADescriptionBringsTheFilesThatOneNeeds)
{
    params_.install_folder.clear();
    params_.download_locations = Describe(url_ + L"/Setup.exe") + arguments_;

    EXPECT_TRUE(RunJob());
    ASSERT_THAT(Runs(), ElementsAre(EndsWith(L"\\Setup.exe|data.bin|Setup.exe")));
    EXPECT_FALSE(Exists(GetParentFolder(Runs()[0])));
}

TEST_F(SetupPrograms, NothingRunsThatCouldHaveBeenChangedOnTheWay)
{
    const std::wstring program = url_ + L"/Setup.exe";
    const std::function<std::wstring()> locations[] = {[&] { return Foreign(program); },
                                                       [&] { return Describe(Foreign(program)); },
                                                       [&] { return Foreign(Describe(program)); }};
    for (const auto& location : locations)
    {
        params_.download_locations = location() + arguments_;
        EXPECT_FALSE(RunJob());
        EXPECT_EQ(GetJobLastError(), JobFailed(Stage::Installing, ErrorResult::StartProgram, kUntrustedCodeError));
    }

    qellib::ThirdPartyInstaller prerequisites;
    ASSERT_TRUE(prerequisites.ParseInstallList(L"Passive(" + Foreign(program) + arguments_ + L")"));
    EXPECT_FALSE(prerequisites.InstallByExecuting());
    EXPECT_EQ(prerequisites.GetSubCode(), kUntrustedCodeError);
    EXPECT_THAT(Runs(), IsEmpty());
}

TEST_F(SetupPrograms, PrerequisitesRunInOrderUpToTheFirstFailure)
{
    Put(www_ + L"\\Second.exe", Contents(www_ + L"\\Setup.exe"));
    const auto item = [&](const wchar_t* name) { return L" Passive ( " + url_ + name + arguments_ + L" ) ;"; };

    qellib::ThirdPartyInstaller installer;
    ASSERT_TRUE(installer.ParseInstallList(item(L"/Setup.exe") + L"junk;)(;;" + item(L"/Second.exe") +
                                           item(L"/Missing.exe") + item(L"/Setup.exe")));
    EXPECT_FALSE(installer.InstallByExecuting());
    EXPECT_EQ(installer.GetCode(), ErrorResult::Download);
    ASSERT_THAT(Runs(), ElementsAre(EndsWith(L"\\Setup.exe|Setup.exe"), EndsWith(L"\\Second.exe|Second.exe")));
    EXPECT_FALSE(Exists(GetParentFolder(Runs()[0])));
}

TEST_F(SetupPrograms, PrerequisitesThatCannotRunAreFailures)
{
    const FakeMachine shell_that_gives_no_process;
    const std::pair<std::wstring, ErrorResult> lists[] = {
        {L"junk;(a)", ErrorResult::None},
        {L"passive(" + url_ + L"/Setup.exe)", ErrorResult::UnknownPrerequisiteType},
        {L"Passive(" + url_ + L"/..\\Setup.exe)", ErrorResult::Download},
        {L"Passive(" + url_ + L"/Setup.exe)", ErrorResult::StartProgram},
    };
    for (const auto& [list, error] : lists)
    {
        qellib::ThirdPartyInstaller installer;
        EXPECT_FALSE(installer.ParseInstallList(list) && installer.InstallByExecuting()) << ToUtf8String(list);
        EXPECT_EQ(installer.GetCode(), error);
    }
}

} // namespace
} // namespace qel::test

#include "login/serverinfo/server_info_manager.h"

#include "foundation/base/thread.h"
#include "foundation/files/folders.h"
#include "foundation/registry/registry.h"
#include "foundation/text/path.h"
#include "login/login_rig.h"
#include "login/serverinfo/locale_table.h"
#include "support/files.h"

namespace qel::test {
namespace {

using enum ServerKind;

const ServerInfoEntry kBuiltIn(0, AuthServer, L"login.zorun.example", 47611);

std::wstring BesideProgram(std::wstring_view name)
{
    return JoinPath(GetParentFolder(GetProgramPath()), name);
}

std::string Ini(const std::string& host, const std::string& port)
{
    return "[Settings]\r\nServerIp=" + host + "\r\nServerPort=" + port + "\r\n";
}

std::string Xml(const std::string& kind, const std::string& servers)
{
    return "<ServerConfig><" + kind + ">" + servers + "</" + kind + "></ServerConfig>";
}

TEST(RegionalTable, PartitionsAreTheServersOwn)
{
    EXPECT_EQ(CZQLocaleInfo::GetPartitionFromText(L"abc"), 13);
    EXPECT_EQ(CZQLocaleInfo::GetPartitionFromText(L"ABC"), 13);
    EXPECT_EQ(CZQLocaleInfo::GetPartitionFromText(L"a"), 0);
    EXPECT_EQ(CZQLocaleInfo::GetPartitionFromText(L""), 0);

    const CZQLocaleManager table;
    EXPECT_EQ(CZQLocaleInfo::GetPartitionFromNumber(0x12345678), 120);
    EXPECT_EQ(table.FindLocaleInfo(1)->GetPartitionFromId(0x12345678), 18);
    EXPECT_EQ(table.FindLocaleInfo(512)->GetPartitionFromId(0x12345678), 20);
}

TEST(RegionalTable, FindsSectionsExactlyAndFallsBackToTheHomeRegion)
{
    sandbox::OverrideSetting(L"LoginHost", L"elsewhere.example");
    const CZQLocaleManager table;

    const CZQLocaleGameInfo& home = *table.FindGameInfo(1, 0);
    EXPECT_EQ(home.servers.size(), 9u);
    EXPECT_EQ(home.servers.front(), ServerInfoEntry(0, AuthServer, L"elsewhere.example", 47611));
    EXPECT_EQ(home.note_urls.Url(0), home.note_urls.BaseUrl() + L"?_vb=GetNoteUserInfo&_cs=0");
    EXPECT_EQ(table.FindGameInfo(256, 506)->note_urls.Url(0), L"");
    EXPECT_FALSE(table.FindGameInfo(256, 0));
    EXPECT_FALSE(table.FindGameInfo(2, 0));
    EXPECT_EQ(table.GetCompanyName(999), L"Zorun");
}

TEST(ServerConfig, ReadsNumbersInAnyBaseAndRefusesTheRest)
{
    const struct
    {
        std::string text;
        uint32_t id;
        uint16_t port;
    } cases[] = {{"0x1F90", 8080, 8080}, {"010", 8, 8}, {"65536", 65536, 0}, {"-1", UINT32_MAX, 0},
                 {"80a", 0, 0},          {"", 0, 0},    {"2147483648", 0, 0}};

    for (const auto& [text, id, port] : cases)
    {
        const std::string server =
            "<Server ID=\"" + text + "\" ClientPort=\"" + text + "\" PublicIP=\"" + std::string(40, 'h') + "\"/>";
        EXPECT_THAT(ParseServerConfig(Xml("StatServer", "<Other/>" + server))->servers[StatServer],
                    testing::ElementsAre(ServerInfoEntry(id, StatServer, std::wstring(31, L'h'), port)))
            << text;
    }
}

TEST(ServerConfig, ReadsTheFlagAndTheNoteAddress)
{
    EXPECT_EQ(ParseServerConfig(R"(<ServerConfig IgnoreForceRedirect=" TRUE "/>)")->ignore_force_redirect, true);
    EXPECT_EQ(ParseServerConfig(R"(<ServerConfig IgnoreForceRedirect="yes"/>)")->ignore_force_redirect, std::nullopt);
    EXPECT_FALSE(ParseServerConfig("<serverconfig/>"));

    ServerConfig config = *ParseServerConfig(
        Xml("NoteServer", R"(<Server URL="http://n.example/" PublicIP="a"/><Server URL="plain" PublicIP="b"/>)"));
    EXPECT_EQ(config.note_base_url, L"http://n.example/");
    EXPECT_THAT(config.servers[NoteServer], testing::ElementsAre(ServerInfoEntry(0, NoteServer, L"b", 0)));
}

TEST(ServerInfo, LaterLayersWinKindByKindAndFollowTheirFiles)
{
    Put(BesideProgram(L"zqconew.ini"), Ini("auth.test", "70000"));
    Put(BesideProgram(L"ZQService.ini"), Ini("login.test", "2"));
    Put(BesideProgram(L"zqconew.cfg"), Xml("AuthServer", R"(<Server ID="1"/><Server ID="2"/><Server ID="3"/>)"));
    CZQServerInfoManager servers;

    EXPECT_EQ(servers.GetServerInfo(AuthServer, 4).id, 2u);
    EXPECT_EQ(servers.GetServerInfo(AuthServer, 260).id, 2u);
    EXPECT_EQ(servers.GetServerInfoByText(AuthServer, L"abc").id, 2u);
    EXPECT_EQ(servers.GetServerInfo(LoginServer, 3), ServerInfoEntry(0, LoginServer, L"login.test", 2));
    EXPECT_EQ(servers.GetServerInfo(SessionServer, 0).port, 36456);
    EXPECT_EQ(servers.GetServerInfo(ChannelServer, 0), ServerInfoEntry());

    Put(BesideProgram(L"zqconew.cfg"), "<ServerConfig/>");
    EXPECT_EQ(servers.GetServerInfo(AuthServer, 4).id, 2u) << "a file without servers changes nothing";

    Put(BesideProgram(L"zqconew.cfg"), "damaged");
    EXPECT_EQ(servers.GetServerInfo(AuthServer, 4), ServerInfoEntry(0, AuthServer, L"auth.test", 70000 - 65536));

    Put(BesideProgram(L"zqconew.ini"), Ini("auth.test", "0"));
    EXPECT_EQ(servers.GetServerInfo(AuthServer, 4), kBuiltIn);

    Put(BesideProgram(L"zqconew.ini"), Ini("back.test", "11"));
    EXPECT_EQ(servers.GetServerInfo(AuthServer, 4).host, L"back.test");

    DeleteFileW(BesideProgram(L"zqconew.ini").c_str());
    EXPECT_EQ(servers.GetServerInfo(AuthServer, 4), kBuiltIn);
}

TEST(ServerInfo, LookupsOnManyThreadsSeeOneServerOrTheOtherWhileTheFileChanges)
{
    constexpr int kLookups = 200;
    constexpr int kChanges = 40;
    Put(BesideProgram(L"zqconew.ini"), Ini("one.test", "1")); // where the file layer will watch
    CZQServerInfoManager servers;
    std::atomic<int> strange = 0;
    const auto look = [&] {
        for (int lookup = 0; lookup < kLookups; ++lookup)
        {
            const std::wstring host = servers.GetServerInfo(AuthServer, lookup).host;
            // The built-in server stands in while the file is half written.
            strange += host != L"one.test" && host != L"three.test" && host != kBuiltIn.host;
        }
    };

    std::array<Thread, 4> threads;
    for (Thread& thread : threads)
        ASSERT_TRUE(thread.Start(look));
    for (int change = 0; change < kChanges; ++change)
        Put(BesideProgram(L"zqconew.ini"), Ini(change % 2 == 0 ? "one.test" : "three.test", "1"));
    for (Thread& thread : threads)
        thread.Join();
    EXPECT_EQ(strange, 0);

    Put(BesideProgram(L"zqconew.ini"), Ini("the-last.test", "1"));
    EXPECT_EQ(servers.GetServerInfo(AuthServer, 0).host, L"the-last.test");
}

TEST(ServerInfo, SearchesBesideTheProgramAndThenInTheSharedFolder)
{
    const auto host = [] { return CZQServerInfoManager().GetServerInfo(AuthServer, 0).host; };
    EXPECT_EQ(host(), kBuiltIn.host);

    Put(L"C:\\ProgramData\\Zorun\\Common\\zqconew.ini", Ini("data.test", "1"));
    EXPECT_EQ(host(), L"data.test");

    const TempFolder root;
    Put(root / L"Common\\zqconew.ini", Ini("shared.test", "1"));
    ASSERT_TRUE(RegSetValueByPath(L"HKLM\\SOFTWARE\\Zorun\\Shared", L"", root.Path()));
    EXPECT_EQ(host(), L"shared.test");

    Put(BesideProgram(L"zqconew.ini"), Ini("own.test", "1"));
    EXPECT_EQ(host(), L"own.test");
}

TEST(ServerInfo, CutsALongHostAfterTheProfileHasTakenItsQuotesOff)
{
    const std::string host31(31, 'q');
    const auto entry = [](std::wstring host) { return ServerInfoEntry(0, AuthServer, host, 9); };
    const struct
    {
        std::string written;
        ServerInfoEntry server;
    } cases[] = {
        {'"' + host31 + '"', entry(std::wstring(31, L'q'))},      {"'" + host31 + "'", entry(std::wstring(31, L'q'))},
        {'"' + host31 + "tail\"", entry(std::wstring(31, L'q'))}, {'"' + host31, entry(L'"' + std::wstring(30, L'q'))},
        {std::string(1200, 'w'), entry(std::wstring(31, L'w'))},  {"\"\"", kBuiltIn},
    };

    for (const auto& [written, server] : cases)
    {
        Put(BesideProgram(L"zqconew.ini"), Ini(written, "9"));
        EXPECT_EQ(CZQServerInfoManager().GetServerInfo(AuthServer, 0), server) << written;
    }
}

TEST(ServerInfo, RefusesFilesOverOneMebibyte)
{
    const std::string padding(kMiB, '\n');
    Put(BesideProgram(L"zqconew.ini"), Ini("big.test", "1") + padding);
    Put(BesideProgram(L"zqconew.cfg"), Xml("AuthServer", R"(<Server ID="1"/>)") + padding);
    EXPECT_EQ(CZQServerInfoManager().GetServerInfo(AuthServer, 0), kBuiltIn);
}

} // namespace
} // namespace qel::test

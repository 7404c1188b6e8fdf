#include "app/qel_main.h"
#include "app/update/download_library.h"
#include "app/update/extension_manager.h"
#include "app/update/font_loader.h"
#include "app/update/qel64_runner.h"
#include "foundation/base/com.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file_system.h"
#include "foundation/files/image_machine.h"
#include "foundation/log/log.h"
#include "foundation/process/host_handover.h"
#include "foundation/registry/registry.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "foundation/xml/xml_parser.h"
#include "services/locale/locale_manager.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/files.h"
#include "support/sandbox.h"
#include "support/wait.h"
#include "ui/core/resource_manager.h"
#include "ui/toolkit.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

constexpr wchar_t kModules[] = L"/QEL/Modules/*";

class Modules : public testing::Test
{
protected:
    Modules()
    {
        sandbox::StartKoreanLauncherHere();
        data_ = *GetLauncherDataFolder();
    }

    static JsonValue Publish(std::string_view command, std::string_view content, JsonObject more = {})
    {
        more.push_back({L"content", sandbox::Blob(content)});
        return sandbox::Call(command, std::move(more));
    }

    /// Runs `attempt` against a cut stream, an error status and an error page in turn.
    static void WithEachFault(const std::wstring& module_path, const std::function<void()>& attempt)
    {
        sandbox::Inject(kModules, L"cut", {{L"after", 100}});
        attempt();
        sandbox::ClearFaults();
        sandbox::Inject(kModules, L"status", {{L"status", 404}});
        attempt();
        sandbox::ClearFaults();
        sandbox::Serve(module_path, "<html>Not here</html>");
        attempt();
    }

    /// A library's first bytes, as far as the 64-bit host's check reads them.
    static std::string LibraryHead(uint16_t machine)
    {
        std::string head(0x100, '\0');
        head[0] = 'M';
        head[1] = 'Z';
        head[0x3C] = 0x80;
        head.replace(0x80, 4, std::string("PE\0\0", 4));
        head[0x84] = static_cast<char>(machine & 0xFF);
        head[0x85] = static_cast<char>(machine >> 8);
        return head;
    }

    /// An x86 set whose 64-bit host has its own library.
    void PutLibraries() const
    {
        Put(data_ + L"\\QELDll.dll", LibraryHead(IMAGE_FILE_MACHINE_I386));
        Put(data_ + L"\\x64\\QELDll.dll", LibraryHead(IMAGE_FILE_MACHINE_AMD64));
    }

    const std::string fresh_ = Noise(5000);
    std::wstring data_;
};

/// Starts a copy of this build's host, as a launcher that hands it a run does, and tells whether it took the run.
bool HandToHost(const std::wstring& folder)
{
    const std::wstring host = folder + L"\\QEL64.exe";
    Put(host, Contents(BuildFile(L"bin\\QEL.exe")));
    const RunHandOver hand_over;
    const std::optional<UniqueHandle> process =
        Machine().ShellExecute({.file = host, .parameters = L"\"qel://ZorunComTPAAuth/?token=x\""});

    // A host that can't take the run ends at once, without asking the player anything.
    EXPECT_TRUE(process && WaitForAny({process->Get()}, kPatience));
    return process && hand_over.WaitForConfirmation(process->Get());
}

TEST_F(Modules, TheExtensionIsReplacedOnlyByTheListedFile)
{
    const std::wstring path = data_ + L"\\kelvane.dll";
    EXPECT_TRUE(ExtensionManager::Update()) << "no description is known";

    const JsonValue url = Publish("publish_extension", fresh_, {{L"crc", 1}});
    sandbox::Call("publish_resources",
                  {{L"library", sandbox::Blob(Contents(L"C:\\QEL\\QELResource.dll"))}, {L"extensions_url", url}});
    ASSERT_TRUE(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Published));
    Put(path, "old");
    EXPECT_FALSE(ExtensionManager::Update());

    Publish("publish_extension", fresh_);
    WithEachFault(L"/QEL/Modules/kelvane.dll.gz", [] { EXPECT_FALSE(ExtensionManager::Update()); });
    EXPECT_EQ(ReadTree(data_), (Tree{{L"kelvane.dll", "old"}}));

    Publish("publish_extension", fresh_);
    EXPECT_TRUE(ExtensionManager::Update());
    EXPECT_EQ(Contents(path), fresh_);

    sandbox::Inject(kModules, L"status", {{L"status", 404}});
    EXPECT_TRUE(ExtensionManager::Update()) << "it is current";
}

TEST_F(Modules, TheFontIsFetchedOnceAndLoaded)
{
    const std::string font = Contents(L"Z:\\usr\\share\\fonts\\truetype\\nanum\\NanumSquareR.ttf");
    const std::wstring path = GetFontFilePath(FontHome::CommonDataFolder);
    InitControlEngine();
    Publish("publish_font", font);

    FontLoader::Update(FontHome::CommonDataFolder);
    EXPECT_NE(CRSCManager::GetInstance().PrivateFamily(), nullptr);
    EXPECT_TRUE(path.ends_with(L"\\Zorun\\Common\\zrfont.tmp") && Contents(path) == font);

    FontLoader::Update(FontHome::CommonDataFolder);
    EXPECT_THAT(sandbox::Requests(kModules), SizeIs(1));
}

TEST_F(Modules, TheFontIsFoundInTheResourceListThatTheRunHasFetched)
{
    const std::string font = Contents(L"Z:\\usr\\share\\fonts\\truetype\\nanum\\NanumSquareR.ttf");
    InitControlEngine();
    Publish("publish_font", font);
    sandbox::Call("publish_resources", {{L"library", sandbox::Blob(Contents(L"C:\\QEL\\QELResource.dll"))}});
    ASSERT_TRUE(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Published));

    FontLoader::Update(FontHome::CommonDataFolder);
    EXPECT_EQ(Contents(GetFontFilePath(FontHome::CommonDataFolder)), font);
    EXPECT_THAT(sandbox::Requests(L"/QEL/XML/QELResource.xml"), SizeIs(1));
}

TEST_F(Modules, ASetupRunKeepsItsOldFontUnlessTheNewOneIsWhole)
{
    const std::wstring path = L"C:\\QEL\\zrfont.tmp";
    InitControlEngine();
    Put(path, "old");

    Publish("publish_font", fresh_);
    WithEachFault(L"/QEL/Modules/font.ttf.gz", [] { FontLoader::Update(FontHome::BesideLibrary); });
    EXPECT_EQ(Contents(path), "old");

    Publish("publish_font", fresh_, {{L"crc", 0}});
    FontLoader::Update(FontHome::BesideLibrary);
    EXPECT_EQ(Contents(path), fresh_);
}

TEST_F(Modules, TheFirstCompatibleDownloadLibraryThatChecksOutIsTaken)
{
    const std::wstring path = L"C:\\QEL\\zrDownloadV5u.dll";
    const auto update = [](LibrarySource source) { return UpdateDownloadLibrary(source, DownloadLibrary::GridV5); };
    const JsonMember element{L"element", L"GridV5DownloadDll"};
    Put(L"C:\\QEL\\QELDll.dll", Contents(BuildFile(L"bin\\QELResource.dll"))); // for its version
    Publish("publish_download_library", "other engine", {{L"element", L"GridDownloadDll"}});
    Publish("publish_download_library", "too new", {element, {L"compatible_version", L"999.0.0.0"}});
    Publish("publish_download_library", "damaged", {element, {L"crc", 1}});
    Publish("publish_download_library", std::string(1, '\0'), {element, {L"crc", uint64_t{1} << 32}});

    EXPECT_FALSE(update(LibrarySource::Local));
    Put(path, "old");
    EXPECT_TRUE(update(LibrarySource::Local));
    EXPECT_THAT(sandbox::Requests(), IsEmpty());
    EXPECT_FALSE(update(LibrarySource::Published));

    Publish("publish_download_library", fresh_, {element, {L"compatible_version", L"1.0.0.0"}});
    WithEachFault(L"/QEL/Modules/GridV5DownloadDll3.dll.gz", [&] { EXPECT_FALSE(update(LibrarySource::Published)); });
    EXPECT_EQ(Contents(path), "old");

    Publish("publish_download_library", fresh_, {element});
    EXPECT_TRUE(update(LibrarySource::Published));
    EXPECT_EQ(Contents(path), fresh_);
    EXPECT_TRUE(update(LibrarySource::Published));
    EXPECT_THAT(sandbox::Requests(L"*Dll4.dll.gz"), SizeIs(1));
}

TEST_F(Modules, AMissingDownloadLibraryIsFetchedThoughItsBuildSumsTo0)
{
    const std::string zeros(4, '\0');
    Put(L"C:\\QEL\\QELDll.dll", Contents(BuildFile(L"bin\\QELResource.dll")));
    Publish("publish_download_library", zeros, {{L"element", L"GridDownloadDll"}, {L"crc", 0}});
    EXPECT_TRUE(UpdateDownloadLibrary(LibrarySource::Published, DownloadLibrary::Grid));
    EXPECT_EQ(Contents(L"C:\\QEL\\zrDownload.dll"), zeros);
}

/// What `read` makes of `document`, as "url crc", "url" without a checksum, or "none".
template <typename Read>
std::string Entry(std::string_view document, Read read)
{
    CSimpleXmlParser parser;
    const auto entry = parser.Parse(document) ? read(*parser.Root()) : std::nullopt;
    if (!entry)
        return "none";

    const std::optional<uint32_t> checksum = entry->checksum;
    return ToUtf8String(entry->url) + (checksum ? " " + std::to_string(*checksum) : "");
}

TEST(PublishedModules, AreNamedOnlyWithAChecksumThatAFileCanHave)
{
    const std::pair<const char*, const char*> extensions[] = {
        {R"(<r><ExtensionInfo><Kelvane url="http://h/k.dll" crc="4294967295"/></ExtensionInfo></r>)",
         "http://h/k.dll 4294967295"},
        {R"(<r><ExtensionInfo><Kelvane url="http://h/k.dll"/></ExtensionInfo></r>)", "http://h/k.dll 0"},
        {R"(<r><ExtensionInfo><Kelvane url="http://h/k.dll" crc="4294967296"/></ExtensionInfo></r>)", "none"},
        {R"(<r><ExtensionInfo><Kelvane url="http://h/k.dll" crc="-1"/></ExtensionInfo></r>)", "none"},
        {R"(<r><ExtensionInfo><Kelvane crc="1"/></ExtensionInfo></r>)", "none"},
        {R"(<r><Kelvane url="http://h/k.dll" crc="1"/></r>)", "none"},
    };
    for (const auto& [document, expected] : extensions)
        EXPECT_EQ(Entry(document, ReadExtensionDescription), expected) << document;

    const std::pair<const char*, const char*> fonts[] = {
        {R"(<r><Default><ZorunFont host="http://h/f.ttf" crc="7"/></Default></r>)", "http://h/f.ttf 7"},
        {R"(<r><Default><ZorunFont host="http://h/f.ttf" crc="0"/></Default></r>)", "http://h/f.ttf"},
        {R"(<r><Default><ZorunFont host="http://h/f.ttf" crc="4294967296"/></Default></r>)", "none"},
        {R"(<r><Default><ZorunFont host="f.ttf" crc="7"/></Default></r>)", "none"},
    };
    for (const auto& [document, expected] : fonts)
        EXPECT_EQ(Entry(document, ReadFontEntry), expected) << document;
}

TEST(RegistrationInfo, NamesTheProgramInTheFifthFieldOfItsLine)
{
    const std::pair<std::wstring, std::optional<std::wstring>> cases[] = {
        {L"a\tQEL.exe\tb\tc\r\n\r\na\t\tQEL64.exe\tb\tc\tName\r\n", L"Name"},
        {L"a\tb\tc\na\tQEL64.exe\tb\tc\tName", {}},
        {L"a\tQEL64.exe\tb\tc", {}},
        {L"a\tqel64.exe\tb\tc\tName", {}},
        {L"", {}},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(FindFirewallName(text), name) << text;
}

TEST_F(Modules, The64BitHostIsFetchedOnlyWhenMissingAndGetsTheArguments)
{
    const ComApartment com;
    const std::wstring path = data_ + L"\\QEL64.exe";
    FakeMachine machine;
    PutLibraries();
    Publish("publish_host", fresh_, {{L"name", L"QEL64.exe"}});

    ASSERT_TRUE(QEL64Runner(data_).Run(L"-dll:a b"));
    ASSERT_THAT(machine.ShellRequests(), SizeIs(1));
    EXPECT_EQ(machine.ShellRequests()[0].file, path);
    EXPECT_EQ(machine.ShellRequests()[0].parameters, L"-dll:a b");
    EXPECT_THAT(
        RegQueryValueByPath(L"HKLM\\Software\\Classes\\qel\\shell\\open\\command", {}, RegistryView::Own).Text(),
        testing::Optional(HasSubstr(path)));

    Publish("publish_host", "newer", {{L"name", L"QEL64.exe"}});
    EXPECT_TRUE(QEL64Runner(data_).Run(std::wstring(2000, L'a')));
    EXPECT_EQ(Contents(path), fresh_);

    EXPECT_FALSE(QEL64Runner(data_).Run(std::wstring(2001, L'a')));
    machine.shell_error = ERROR_BAD_EXE_FORMAT;
    EXPECT_FALSE(QEL64Runner(data_).Run({}));
}

TEST_F(Modules, A64BitHostThatCantBeFetchedOrRegisteredIsNeitherKeptNorStarted)
{
    FakeMachine machine;
    Publish("publish_host", fresh_, {{L"name", L"QEL64.exe"}, {L"crc", 1}});
    EXPECT_FALSE(QEL64Runner(data_).Run({}));

    Publish("publish_host", fresh_, {{L"name", L"QEL64.exe"}});
    sandbox::Inject(L"*RegisterInfo.txt", L"status", {{L"status", 503}});
    EXPECT_FALSE(QEL64Runner(data_).Run({}));

    EXPECT_THAT(ReadTree(data_), IsEmpty());
    EXPECT_THAT(machine.ShellRequests(), IsEmpty());
}

TEST_F(Modules, WithoutADataFolderNo64BitHostIsStarted)
{
    // An empty folder would name a program at the root of the current drive.
    const ComApartment com;
    FakeMachine machine;
    const std::wstring root = GetPathRoot(data_);
    const std::wstring planted[] = {root + L"QEL64.exe", root + L"x64\\QELDll.dll"};
    Put(planted[0], fresh_);
    Put(planted[1], LibraryHead(IMAGE_FILE_MACHINE_AMD64));
    wchar_t earlier[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, earlier);
    SetCurrentDirectoryW(data_.c_str());
    const ScopeExit restore([&] {
        SetCurrentDirectoryW(earlier);
        for (const std::wstring& path : planted)
            DeleteFileW(path.c_str());
        RemoveDirectoryW((root + L"x64").c_str());
    });

    EXPECT_FALSE(QEL64Runner(L"").Run({}));
    EXPECT_THAT(machine.ShellRequests(), IsEmpty());
}
TEST_F(Modules, The64BitHostIsHandedOnlyARunThatItCanTake)
{
    const ComApartment com;
    FakeMachine machine;
    const std::pair<Tree, std::optional<std::wstring_view>> cases[] = {
        {{{L"QELDll.dll", LibraryHead(IMAGE_FILE_MACHINE_I386)}}, L"its library is a 32-bit one"},
        {{{L"x64\\QELDll.dll", "not a library"}, {L"QELDll.dll", LibraryHead(IMAGE_FILE_MACHINE_AMD64)}},
         L"it has no library"},
        {{}, L"it has no library"},
        {{{L"QELDll.dll", LibraryHead(IMAGE_FILE_MACHINE_AMD64)}}, std::nullopt},
    };
    Put(data_ + L"\\QEL64.exe", fresh_);
    for (const auto& [files, fault] : cases)
    {
        PutTree(data_, files);
        EXPECT_EQ(Judge64BitHost(GetImageMachine(FindHostLibrary(data_, L"QELDll.dll", true))), fault);
        EXPECT_EQ(QEL64Runner(data_).Run({}), !fault);
        EXPECT_EQ(machine.ShellRequests().empty(), fault.has_value());
        for (const auto& [name, content] : files)
            DeleteFileW((data_ + L'\\' + name).c_str());
    }
}

TEST_F(Modules, AHostSaysWhetherItHasTakenTheRun)
{
    Put(data_ + L"\\QELDll.dll", "not a library");
    EXPECT_FALSE(HandToHost(data_));

    for (const wchar_t* name : {L"QELDll.dll", L"QELResource.dll"})
        Put(data_ + L'\\' + name, Contents(BuildFile(std::wstring(L"bin\\") + name)));
    EXPECT_TRUE(HandToHost(data_));
}

/// A run without a mode, which has nothing to do and fails, as a 32-bit process on 64-bit Windows.
bool RunUnderWow64()
{
    FakeMachine machine;
    machine.wow64 = true;
    sandbox::Call("publish_sample_game", {{L"game_code", 4242}});
    return CQELMain::Run(L"-game:4242", nullptr);
}

TEST_F(Modules, A32BitRunEndsWellThroughItsShutdownOnceThe64BitHostHasStarted)
{
    PutLibraries();
    Publish("publish_host", fresh_, {{L"name", L"QEL64.exe"}});
    EXPECT_TRUE(RunUnderWow64());
    EXPECT_EQ(Contents(data_ + L"\\QEL64.exe"), fresh_);
    EXPECT_FALSE(FileExists(CQELLog::GetInstance().GetPath())); // as after any run that recorded no error
}

TEST_F(Modules, A32BitRunGoesOnAndReportsWithoutThe64BitHost)
{
    EXPECT_FALSE(RunUnderWow64());
    EXPECT_TRUE(WaitUntil([] { return sandbox::Call("core_events").ToUtf8().find("failrun64") != std::string::npos; }));
}

} // namespace
} // namespace qel::test

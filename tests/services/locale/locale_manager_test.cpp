#include "services/locale/locale_manager.h"

#include "foundation/codec/checksum.h"
#include "foundation/text/format.h"
#include "services/locale/text_ids.h"
#include "support/environment.h"
#include "support/fake_machine.h"
#include "support/files.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using testing::EndsWith;
using testing::SizeIs;
using testing::StartsWith;

constexpr auto kPublished = CLocaleManager::Source::Published;
constexpr const wchar_t* kEnglishText = L"This game runs only on 64-bit Windows.";
constexpr const wchar_t* kKoreanText = L"이 게임은 64비트 Windows에서만 실행할 수 있습니다.";

/// The local library is the English one, so the Korean one serves as its update.
class Locale : public testing::Test
{
protected:
    Locale() { sandbox::PointSettingsHere(); }

    static std::wstring SomeText() { return LoadString(Text::ErrorUnsupportedArchitecture); }

    CLocaleManager& manager_ = CLocaleManager::GetInstance();
    const std::wstring local_path_ = L"C:\\QEL\\QELResource.dll";
    const std::string local_ = Contents(local_path_);
    const std::string update_ = Contents(BuildFile(L"bin\\ko\\QELResource.dll"));
};

TEST_F(Locale, RefreshesTheLibraryOnce)
{
    sandbox::Call("publish_resources", {{L"library", sandbox::Blob(update_)}, {L"extensions_url", L"https://a/b.xml"}});
    EXPECT_EQ(SomeText(), L"");

    ASSERT_TRUE(manager_.Initialize(L"jp", kPublished)) << manager_.GetErrorText();
    EXPECT_EQ(SomeText(), kKoreanText);
    EXPECT_TRUE(manager_.IsFreshlyDownloaded());
    EXPECT_EQ(manager_.GetRegion(), Region::Japan);
    EXPECT_EQ(manager_.GetExtensionsHost(), L"https://a/b.xml");
    EXPECT_EQ(manager_.GetResourcePath(), local_path_);
    EXPECT_EQ(sandbox::Requests().at(0).path, L"/Auth/QEL/XML/QELResource.xml");
    EXPECT_EQ(GetModuleHandleW(L"QELResource.dll"), nullptr) << "loaded as code";

    CLocaleManager next_run;
    ASSERT_TRUE(next_run.Initialize(L"KR", kPublished));
    EXPECT_FALSE(next_run.IsFreshlyDownloaded());
    EXPECT_THAT(sandbox::Requests(L"*.gz"), SizeIs(1));
}

TEST_F(Locale, UsesTheLocalLibraryAndItsLocaleWhenTheHostIsDown)
{
    sandbox::OverrideSetting(L"ResourceCnUrl", sandbox::kDeadUrl);
    ASSERT_TRUE(manager_.Initialize(L"CN", kPublished));
    EXPECT_EQ(SomeText(), kEnglishText);
    EXPECT_EQ(manager_.GetRegion(), Region::Korea);
    EXPECT_EQ(LoadString(static_cast<Text>(1)), L"");
}

TEST_F(Locale, SurvivesAHostileList)
{
    const std::wstring good_url = sandbox::Serve(L"/good", update_);
    const uint32_t good_sum = Adler32(AsBytes(update_));
    const std::wstring foreign_url = L"http://127.1" + good_url.substr(good_url.rfind(L':'));
    const struct
    {
        const wchar_t* name;
        uint32_t checksum;
        std::wstring url;
        const wchar_t* error;
    } kLists[] = {
        {L"..\\escaped.dll", good_sum, good_url, L"Resource Update Failed : "},
        {L"C:\\escaped.dll", good_sum, good_url, L"Resource Update Failed : "},
        {L"", good_sum, good_url, L"Resource Update Failed : "},
        {L"QELResource.dll", good_sum + 1, good_url, L"Resource Download Failed : Verification"},
        {L"QELResource.dll", good_sum, foreign_url, L"Resource Download Failed : Verification"},
        {L"QELResource.dll", Adler32(AsBytes("junk")), sandbox::Serve(L"/junk", "junk"),
         L"Resource Download Failed : "},
        {L"QELResource.dll", good_sum, sandbox::Url(L"/missing"), L"Resource Download Failed : Invalid HttpStatus"},
    };
    for (const auto& [name, checksum, url, error] : kLists)
    {
        const std::wstring list = Format(
            LR"(<a><Default><QELResource filename="%s" crc="%u" host="%s"/></Default></a>)", name, checksum, url);
        sandbox::Serve(L"/QEL/XML/QELResource.xml", std::string(list.begin(), list.end()));
        EXPECT_FALSE(manager_.Initialize(L"KR", kPublished));
        EXPECT_THAT(manager_.GetErrorText(), StartsWith(error));
        EXPECT_TRUE(Contents(local_path_) == local_);
        EXPECT_FALSE(Exists(L"C:\\escaped.dll"));
    }
}

TEST_F(Locale, SaysWhyItHasNoLibrary)
{
    EXPECT_FALSE(manager_.Initialize(L"XX", kPublished));
    EXPECT_EQ(manager_.GetErrorText(), L"Unknown Locale : XX");

    sandbox::Serve(L"/QEL/XML/QELResource.xml", "<a><Default/></a>");
    EXPECT_FALSE(manager_.Initialize(L"KR", kPublished));
    EXPECT_EQ(SomeText(), L"");

    DeleteFileW(local_path_.c_str());
    EXPECT_FALSE(manager_.Initialize(L"XX", CLocaleManager::Source::Local));
    EXPECT_THAT(manager_.GetErrorText(), StartsWith(L"Resource Update Failed : "));
}

TEST_F(Locale, OnlyAddressesCanBeOverridden)
{
    sandbox::OverrideSetting(L"CompanyName", L"Other");
    ASSERT_TRUE(manager_.Initialize(L"", CLocaleManager::Source::Local));
    EXPECT_EQ(LoadString(Text::CompanyName), L"Zorun");
    EXPECT_THAT(LoadString(Text::ExtraFileListUrl), StartsWith(sandbox::Url(L"/")));
    EXPECT_THAT(sandbox::Requests(), SizeIs(0));
}

TEST_F(Locale, TheInstallRootDependsOnRegionAndRights)
{
    FakeMachine machine;
    machine.administrator = false;
    EXPECT_EQ(manager_.GetDefaultInstallRoot(), L"C:");

    sandbox::Call("publish_resources", {{L"library", sandbox::Blob(local_)}});
    ASSERT_TRUE(manager_.Initialize(L"TW", kPublished));
    EXPECT_THAT(manager_.GetDefaultInstallRoot(), StartsWith(L"C:\\Program Files"));

    ASSERT_TRUE(manager_.Initialize(L"KR", kPublished));
    EXPECT_THAT(manager_.GetDefaultInstallRoot(), EndsWith(L"\\AppData\\Local"));
    machine.administrator = true;
    EXPECT_EQ(manager_.GetDefaultInstallRoot(), L"C:");
}

} // namespace
} // namespace qel::test

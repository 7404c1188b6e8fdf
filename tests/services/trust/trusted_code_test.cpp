#include "services/trust/trusted_code.h"

#include "foundation/codec/checksum.h"
#include "support/environment.h"
#include "support/files.h"
#include "support/result.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

class TrustedCode : public testing::Test
{
protected:
    TrustedCode() { Put(target_, "old"); }

    bool FolderHoldsOnly(const std::string& content) { return ReadTree(folder_.Path()) == Tree{{L"a.dll", content}}; }

    const TempFolder folder_;
    const std::wstring target_ = folder_ / L"a.dll";
};

TEST_F(TrustedCode, AModuleMustMatchItsChecksumAndComeFromATrustedPlace)
{
    const std::wstring url = sandbox::Serve(L"/a.gz", Gzip("new"));
    const uint32_t checksum = Adler32(AsBytes("new"));
    EXPECT_FALSE(DownloadAndReplaceModule(url, target_, checksum + 1));

    // The same server, by a name that isn't known to be loopback.
    const std::wstring foreign = L"http://127.1" + url.substr(url.rfind(L':'));
    EXPECT_EQ(WhyNot(DownloadAndReplaceModule(foreign, target_, checksum)), L"Verification Fail - " + foreign);
    EXPECT_TRUE(FolderHoldsOnly("old"));

    sandbox::OverrideSetting(L"PlainHttpCodeHosts", L"other; 127.1");
    EXPECT_TRUE(DownloadAndReplaceModule(foreign, target_, checksum));
    EXPECT_TRUE(FolderHoldsOnly("new"));
}

TEST(TrustedOrigin, IsLoopbackOrHttps)
{
    for (const wchar_t* url :
         {L"https://any.example/a", L"http://LOCALHOST:81/", L"http://127.3.2.1", L"http://[::1]/"})
        EXPECT_TRUE(IsTrustedOrigin(url)) << url;
    for (const wchar_t* url : {L"", L"http://any.example/https://", L"http://127.0.0.1.evil/", L"http://127.0.0.evil/",
                               L"http://localhost.evil/", L"http://localhost@evil/"})
        EXPECT_FALSE(IsTrustedOrigin(url)) << url;
}

TEST_F(TrustedCode, AValidSignatureMakesUpForPlainHttp)
{
    const std::wstring url = L"http://any.example/a.dll";
    const std::string plain = Contents(BuildFile(L"sandbox\\pelu.dll"));
    const JsonValue stranger = sandbox::Call("sign", {{L"content", sandbox::Blob(plain)}});
    const JsonValue publisher = sandbox::Call("sign", {{L"content", sandbox::Blob(plain)}});
    sandbox::TrustCertificate(sandbox::FromBlob(publisher[L"certificate"]));

    const std::string genuine = sandbox::FromBlob(publisher[L"content"]);
    std::string tampered = genuine;
    tampered[plain.size() / 2] ^= 1;
    const Tree forgeries{
        {L"unsigned", plain}, {L"stranger", sandbox::FromBlob(stranger[L"content"])}, {L"tampered", tampered}};
    for (const auto& [name, content] : forgeries)
    {
        Put(target_, content);
        EXPECT_FALSE(IsTrustedCode(target_, url)) << name;
    }

    Put(target_, genuine);
    EXPECT_TRUE(IsTrustedCode(target_, url));
    EXPECT_FALSE(IsTrustedCode(target_, url, 1));
}

} // namespace
} // namespace qel::test

#include "app/machine_registration.h"
#include "foundation/machine/machine_key_file.h"
#include "foundation/machine/network_identity.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

constexpr wchar_t kService[] = L"/api/qel.svc/SavePCInfo";

TEST(MachineRegistration, MakesAKeyAndPostsTheIdentity)
{
    sandbox::PointSettingsHere();
    ASSERT_TRUE(RegisterMachine(LR"(to"ken\)"));
    EXPECT_NE(CZrMachineKeyFile::ReadMachineKey(), 0u);

    const sandbox::Request request = sandbox::Requests(kService).at(0);
    const std::wstring id = sandbox::Call("registered_machines").Items()[0][L"mid"].StringOrEmpty();
    EXPECT_THAT(id, testing::SizeIs(23));
    EXPECT_EQ(ToWideString(request.body),
              Format(LR"({    "req": "to\"ken\\",    "mid": "%s",    "pcname": "%s"})", id, GetComputerNameText()));
    EXPECT_EQ(request.headers.at(L"user-agent"), L"QEL/SavePCInfo.1.0");
    EXPECT_EQ(request.headers.at(L"content-type"), L"application/json");
}

TEST(MachineRegistration, NeedsATokenAWholeIdentityAndExactlyOk)
{
    sandbox::PointSettingsHere();
    sandbox::Inject(kService, L"status", {{L"status", 201}});
    EXPECT_FALSE(RegisterMachine(L"token"));
    sandbox::ClearFaults();

    EXPECT_FALSE(RegisterMachine(L""));
    sandbox::OverrideSetting(L"SingleSignOnHost", L"nowhere.invalid");
    EXPECT_FALSE(RegisterMachine(L"token"));
    EXPECT_THAT(sandbox::Requests(kService), testing::SizeIs(1));
}

} // namespace
} // namespace qel::test

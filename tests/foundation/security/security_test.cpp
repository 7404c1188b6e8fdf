#include "foundation/security/acl_info.h"
#include "foundation/security/security.h"
#include "support/fake_machine.h"
#include "support/files.h"

#include <gmock/gmock.h>

#include <sddl.h>

namespace qel::test {
namespace {

std::wstring Describe(const SECURITY_ATTRIBUTES* attributes)
{
    UniqueLocal<wchar_t*> text;
    if (!attributes ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorW(attributes->lpSecurityDescriptor, SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, text.Put(), {}))
        return {};
    return text.Get();
}

TEST(Security, IsBuiltFromVistaOn)
{
    EXPECT_THAT(Describe(CFileSecurity().Attributes()), testing::HasSubstr(L"(A;OICI;GA;;;BA)"));
    EXPECT_EQ(Describe(CDefaultSecurity().ForObjects()), L"D:(A;;GA;;;WD)");

    FakeMachine machine;
    machine.version = OsVersion{5, 1};
    const TempFolder folder;
    EXPECT_EQ(CDefaultSecurity().ForFiles(), nullptr);
    EXPECT_EQ(CFileSecurity().Attributes(), nullptr);
    EXPECT_FALSE(CFileSecurity().ApplyToPath(folder.Path())); // A null list would grant everyone everything.
}

TEST(Security, EveryoneCanBeLetAtAFile)
{
    const TempFolder folder;
    const auto describe = [&](const wchar_t* name) {
        std::wstring report;
        CACLInfo info(folder / name);
        info.Load(report);
        info.Print(report);
        return report;
    };
    const std::wstring program = folder / L"game.exe";
    Put(program, "x");
    SecurityAttributes owner_only(L"D:(A;;GA;;;BA)");
    ASSERT_TRUE(SetFileSecurityW(program.c_str(), DACL_SECURITY_INFORMATION, owner_only.Get()->lpSecurityDescriptor));
    ASSERT_THAT(describe(L"game.exe"), testing::Not(testing::HasSubstr(L"Everyone")));

    EXPECT_TRUE(CFileSecurity::GetInstance().GrantEveryoneAccess(program));
    EXPECT_THAT(describe(L"game.exe"), testing::HasSubstr(L"Allowed to: Everyone [R X]\n"));
    EXPECT_TRUE(CFileSecurity::GetInstance().ApplyToPath(program));
    EXPECT_THAT(describe(L"game.exe"), testing::HasSubstr(L"Allowed to: Everyone [RWX]\n"));

    EXPECT_FALSE(CFileSecurity::GetInstance().GrantEveryoneAccess(folder / L"missing"));
    EXPECT_EQ(describe(L"missing"), L"No ACL Info\n");
}

} // namespace
} // namespace qel::test

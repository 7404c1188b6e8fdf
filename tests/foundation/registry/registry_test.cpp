#include "foundation/registry/registry.h"
#include "foundation/registry/registry_journal.h"
#include "foundation/system/os_version.h"
#include "support/fake_machine.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

using namespace std::string_literals;

const std::wstring kMachineKey = LR"(HKLM\SOFTWARE\Zorun\Game)";
const std::wstring kUserKey = LR"(HKCU\SOFTWARE\Zorun\Game)";

TEST(RegistryText, NamesAValueUnderOneOfThreeRoots)
{
    ASSERT_TRUE(RegSetValueByFullPath(LR"(hkcu\Software\Zorun\Game\Name)", L"값"));
    EXPECT_EQ(RegQueryValueInKey(HKEY_CURRENT_USER, LR"(Software\Zorun\Game)", L"Name").Text(), L"값");
    for (const wchar_t* path : {LR"(HKEY_CURRENT_USER\Software\Zorun\X)", LR"(HKU\X\Y)", L"HKCU", L""})
        EXPECT_FALSE(RegSetValueByFullPath(path, 1u)) << path;

    EXPECT_TRUE(RegDeleteValueByFullPath(kUserKey + LR"(\Name)"));
    EXPECT_FALSE(RegQueryValueByPath(kUserKey, L"Name").Exists());
}

TEST(RegistryText, AValueIsReadOnlyAsWhatItIs)
{
    const auto stored = [](const RegistryValue& value) {
        EXPECT_TRUE(RegSetValueByPath(kUserKey, L"Value", value));
        return RegQueryValueByPath(kUserKey, L"Value");
    };
    EXPECT_EQ(stored(7u).Dword(), 7u);
    EXPECT_EQ(stored(7u).Text(), std::nullopt);
    EXPECT_EQ(stored(L"7").Dword(), std::nullopt);
    EXPECT_EQ(stored({REG_DWORD, Bytes{1, 2}}).Dword(), std::nullopt);
    EXPECT_EQ(stored(RegistryValue::FromQword(UINT64_MAX - 1)).Qword(), UINT64_MAX - 1);
    EXPECT_EQ(stored({REG_SZ, Bytes{'a', 0, 'b', 0, 'c'}}).Text(), L"ab");
    EXPECT_EQ(stored({REG_SZ, Bytes{}}).Text(), L"");
    EXPECT_EQ(stored(std::wstring(5000, L'x')).Text(), std::wstring(5000, L'x'));
}

TEST(RegistryText, BothBuildsKeepTheirRecordsInThe32BitView)
{
    ASSERT_TRUE(RegSetValueByPath(kMachineKey, L"View", 32u));
    ASSERT_TRUE(RegSetValueByPath(kMachineKey, L"View", 64u, RegistryView::Bits64));

    // 32-bit Windows has only the one view.
    EXPECT_EQ(RegQueryValueByPath(kMachineKey, L"View").Dword(), IsNativeX64() ? 32u : 64u);
    EXPECT_TRUE(RegDeleteTreeByPath(kMachineKey));
    EXPECT_FALSE(RegKeyExistsByPath(kMachineKey));
    EXPECT_EQ(RegKeyExistsByPath(kMachineKey, RegistryView::Bits64), IsNativeX64());
}

TEST(RegistryText, CanariesSurviveHostileDeletes)
{
    FakeMachine machine;
    machine.administrator = false;
    const std::wstring uninstall = GetUninstallKeyPath();
    ASSERT_EQ(uninstall, LR"(HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall)");
    ASSERT_TRUE(RegSetValueByPath(uninstall + LR"(\Canary)", L"Alive", 1u));
    ASSERT_TRUE(RegSetValueByPath(uninstall + LR"(\Game\a\b)", L"Alive", 1u));
    ASSERT_TRUE(RegSetValueByPath(uninstall + LR"(\Game\c)", L"Alive", 1u));

    const std::wstring keys[] = {
        uninstall + L"\\",   uninstall + LR"(\\)", uninstall + L"\\\0Game"s, L"HKCU", LR"(HKCU\)",
        LR"(HKCU\SOFTWARE)", LR"(HKCU\SOFTWARE\)", LR"(HKCU\\SOFTWARE)",     L"",
    };
    for (const std::wstring& key : keys)
        EXPECT_FALSE(RegDeleteTreeByPath(key)) << key;
    EXPECT_FALSE(RegDeleteKeyByPath(uninstall + LR"(\Game)"));
    EXPECT_FALSE(RegDeleteTreeByPath(uninstall + LR"(\Missing)"));

    EXPECT_TRUE(RegDeleteTreeByPath(uninstall + LR"(\Game)"));
    EXPECT_THAT(RegListSubkeysByPath(uninstall), testing::ElementsAre(L"Canary"));
}

TEST(RegistryText, NoKeyThatOtherProgramsShareIsDeletable)
{
    for (const wchar_t* key : {
             L"HKLM",
             LR"(HKLM\SOFTWARE)",
             LR"(hkcu\Software\Other)",
             LR"(HKLM\Software\Wow6432Node\Zorun)",
             LR"(HKLM\SYSTEM\CurrentControlSet\Services\Other)",
             LR"(HKCR\CLSID)",
             LR"(HKCU\Software\Classes)",
             LR"(HKLM\Software\Microsoft\Windows)",
             LR"(HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\)",
             LR"(HKLM\Software\WOW6432Node\Microsoft\Windows\CurrentVersion\Run)",
             LR"(HKCU\Software\Microsoft\Office)",
             LR"(HKU\Software\Zorun\Game)",
         })
        EXPECT_FALSE(IsDeletableKey(key)) << key;
    for (const wchar_t* key : {
             LR"(HKLM\Software\Zorun\Game)",
             LR"(HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Game)",
             LR"(HKCU\Software\Classes\qel)",
             LR"(HKCU\Software\Other\Game)",
             LR"(HKLM\Software\Microsoft\Internet Explorer\ProtocolExecute\qel)",
         })
        EXPECT_TRUE(IsDeletableKey(key)) << key;
    EXPECT_FALSE(RegDeleteKeyByPath(LR"(HKCU\Software\Zorun)"));
}

TEST(RegistryJournal, TakesBackOnlyWhatItWrote)
{
    const std::wstring other = kUserKey + LR"(\Other)";
    ASSERT_TRUE(RegSetValueByPath(other, L"DisplayName", L"Another program"));

    RegistryJournal journal;
    ASSERT_TRUE(journal.SetValue(other, L"DisplayName", L"Game"));
    ASSERT_TRUE(journal.SetValue(other, L"UninstallString", L"QEL.exe"));
    ASSERT_TRUE(journal.SetValue(kUserKey + LR"(\New\Deeper)", L"Value", 1u));
    journal.Rollback();

    EXPECT_EQ(RegQueryValueByPath(other, L"DisplayName").Text(), L"Another program");
    EXPECT_FALSE(RegQueryValueByPath(other, L"UninstallString").Exists());
    EXPECT_FALSE(RegKeyExistsByPath(kUserKey + LR"(\New)"));
}

TEST(RegistryText, ALongKeyIsNeverCut)
{
    const std::wstring parent = kUserKey + L'\\' + std::wstring(250, L'p');
    ASSERT_TRUE(RegSetValueByFullPath(parent + LR"(\Child\Name)", 1u));
    EXPECT_TRUE(RegDeleteTreeByPath(parent + LR"(\Child)"));
    EXPECT_TRUE(RegKeyExistsByPath(parent));
}

TEST(RegistryRoot, FollowsTheInstallWhateverTheRecordSays)
{
    Registry registry;
    EXPECT_FALSE(registry.WriteValueIn(kMachineKey, L"Version", 1u));

    registry.ResolveRoot(LR"(hkcu\SOFTWARE\Zorun\Game)");
    EXPECT_EQ(registry.GetRoot(), L"HKCU");
    registry.ResolveRoot(kMachineKey);
    registry.ResolveRoot(L"no backslash");
    EXPECT_EQ(registry.GetRoot(), L"HKLM");

    ASSERT_TRUE(RegSetValueByPath(kUserKey, L"RootPath", LR"(C:\Game)"));
    registry.ResolveRoot(kMachineKey);
    EXPECT_TRUE(registry.WriteValueIn(kMachineKey, L"Version", 2u));
    EXPECT_EQ(RegQueryValueByPath(kUserKey, L"Version").Dword(), 2u);
    EXPECT_EQ(registry.ReadValue(kMachineKey + LR"(\Version)").Dword(), 2u);

    ASSERT_TRUE(RegSetValueByPath(kMachineKey, L"RootPath", LR"(C:\Game)"));
    registry.ResolveRoot(kUserKey);
    EXPECT_EQ(registry.GetRoot(), L"HKLM");
}

} // namespace
} // namespace qel::test

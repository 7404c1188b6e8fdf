/*
 * Guards, prepares and runs the whole test program. Without QEL_BUILD in the environment it stops
 * before it touches anything; otherwise it wipes the product's registry keys and then runs the
 * tests.
 */
#include "foundation/base/unique.h"
#include "support/wait.h"

#include <gmock/gmock.h>

#include <cstdio>

namespace qel::test {
namespace {

/// The cases of a run take turns in one Wine prefix, so each starts by removing the keys that another may have left.
void WipeProductKeys()
{
    constexpr const wchar_t* kKeys[] = {
        L"SOFTWARE\\Zorun",
        L"SOFTWARE\\Classes\\qel",
        L"SOFTWARE\\Classes\\qelj",
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    };
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    {
        for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        {
            for (const wchar_t* path : kKeys)
            {
                UniqueKey key;
                if (RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS | view, key.Put()) != ERROR_SUCCESS)
                    continue;
                // Given no subkey name, this empties the opened key but leaves the key itself,
                // hence the second call.
                RegDeleteTreeW(key.Get(), nullptr);
                RegDeleteKeyW(key.Get(), L"");
            }
        }
    }
}

} // namespace
} // namespace qel::test

int main(int argc, char** argv)
{
    // A variable that is set gives at least 1, for its terminator, so 0 means that it can't be
    // read.
    if (GetEnvironmentVariableW(L"QEL_BUILD", nullptr, 0) == 0)
    {
        std::fputs("These tests delete files and registry keys. Run them with ./dev test, in a throwaway prefix.\n",
                   stderr);
        return EXIT_FAILURE;
    }

    testing::InitGoogleMock(&argc, argv);
    // The listener list takes ownership and deletes it.
    testing::UnitTest::GetInstance()->listeners().Append(new qel::test::RenewPatience);
    qel::test::WipeProductKeys();
    return RUN_ALL_TESTS();
}

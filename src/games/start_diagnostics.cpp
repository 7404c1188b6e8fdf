#include "games/start_diagnostics.h"

#include "foundation/base/module.h"
#include "foundation/base/unique.h"
#include "foundation/security/acl_info.h"
#include "foundation/text/format.h"

#define SECURITY_WIN32
#include <lm.h>
#include <security.h>

namespace qel {
namespace {

/// The account services, which only this report uses. Loading the security library starts its packages, which
/// would cost every run of the launcher a noticeable part of its start.
struct AccountServices
{
    decltype(&GetUserNameExW) get_user_name = nullptr;
    decltype(&NetUserGetLocalGroups) get_local_groups = nullptr;
    decltype(&NetApiBufferFree) free_buffer = nullptr;

    static const AccountServices& Get()
    {
        static const AccountServices services = [] {
            AccountServices bound;
            const HMODULE security = LoadSystemLibrary(L"secur32.dll");
            const HMODULE network = LoadSystemLibrary(L"netapi32.dll");
            if (!BindExport(security, "GetUserNameExW", bound.get_user_name) ||
                !BindExport(network, "NetUserGetLocalGroups", bound.get_local_groups) ||
                !BindExport(network, "NetApiBufferFree", bound.free_buffer))
                return AccountServices();
            return bound;
        }();
        return services;
    }

    explicit operator bool() const { return get_user_name != nullptr; }
};

void FreeNetBuffer(BYTE* buffer)
{
    AccountServices::Get().free_buffer(buffer);
}

std::wstring DescribeAccessList(const std::wstring& program)
{
    CACLInfo access_list(program);
    std::wstring entries;
    if (!access_list.Load(entries))
        return {};
    access_list.Print(entries);

    wchar_t user[UNLEN + 1] = {};
    DWORD size = std::size(user);
    GetUserNameW(user, &size);
    return Format(L"\nACLInfo (User:%s)\n%s", user, entries);
}

std::wstring DescribeGroups()
{
    const AccountServices& services = AccountServices::Get();
    wchar_t account[UNLEN + 1] = {};
    ULONG size = std::size(account);
    if (!services || !services.get_user_name(NameSamCompatible, account, &size))
        return L"FAIL TO GET ACCOUNT NAME";

    Unique<BYTE*, FreeNetBuffer> buffer;
    DWORD count = 0;
    DWORD total = 0;
    const NET_API_STATUS status = services.get_local_groups(nullptr, account, 0, LG_INCLUDE_INDIRECT, buffer.Put(),
                                                            MAX_PREFERRED_LENGTH, &count, &total);
    if (status != NERR_Success || count == 0)
        return Format(L"FAIL TO GET GROUP NAMES - status : %d", status);

    const auto* groups = reinterpret_cast<const LOCALGROUP_USERS_INFO_0*>(buffer.Get());
    std::wstring text = Format(L"Account Name : %s\r\nUser Belonging Group names", account);
    for (DWORD i = 0; i < count; ++i)
        text += Format(L"\r\n\t%d. %s", i, groups[i].lgrui0_name);
    return text;
}

} // namespace

std::wstring DescribeAccess(const std::wstring& program)
{
    return Format(L"%s\r\n%s\r\n", DescribeAccessList(program), DescribeGroups());
}

} // namespace qel

#include "games/start_diagnostics.h"

#include "foundation/base/unique.h"
#include "foundation/security/acl_info.h"
#include "foundation/text/format.h"

#define SECURITY_WIN32
#include <lm.h>
#include <security.h>

namespace qel {
namespace {

void FreeNetBuffer(BYTE* buffer)
{
    NetApiBufferFree(buffer);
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
    wchar_t account[UNLEN + 1] = {};
    ULONG size = std::size(account);
    if (!GetUserNameExW(NameSamCompatible, account, &size))
        return L"FAIL TO GET ACCOUNT NAME";

    Unique<BYTE*, FreeNetBuffer> buffer;
    DWORD count = 0;
    DWORD total = 0;
    const NET_API_STATUS status = NetUserGetLocalGroups(nullptr, account, 0, LG_INCLUDE_INDIRECT, buffer.Put(),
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

#include "foundation/security/acl_info.h"

#include "foundation/base/win32.h"
#include "foundation/text/format.h"

#include <optional>

namespace qel {
namespace {

constexpr DWORD kMaxAccountNameSize = 256;

struct Right
{
    wchar_t letter;
    uint32_t mask;
};

constexpr Right kRights[] = {
    {L'R', FILE_READ_DATA | FILE_READ_ATTRIBUTES},
    {L'W', FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES},
    {L'X', FILE_EXECUTE | FILE_READ_DATA},
};

/// A right needs all of its bits: it is allowed only with all of them, and denied with any one.
std::wstring DescribeRights(uint32_t rights, bool allowed)
{
    std::wstring letters;
    for (const auto& [letter, mask] : kRights)
    {
        const bool applies = allowed ? (rights & mask) == mask : (rights & mask) != 0;
        letters += applies ? letter : L' ';
    }
    return letters;
}

std::optional<std::wstring> LookUpAccount(Bytes sid)
{
    wchar_t name[kMaxAccountNameSize];
    wchar_t domain[kMaxAccountNameSize];
    DWORD name_size = ARRAYSIZE(name);
    DWORD domain_size = ARRAYSIZE(domain);
    SID_NAME_USE use;
    if (!LookupAccountSidW(nullptr, sid.data(), name, &name_size, domain, &domain_size, &use))
        return std::nullopt;
    return domain[0] ? Format(L"%s\\%s", domain, name) : name;
}

/// The file's access list, which lies within `descriptor`. Null, with the reason added to `report`, without one.
ACL* ReadDacl(const std::wstring& path, Bytes& descriptor, std::wstring& report)
{
    DWORD size = 0;
    GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    if (size == 0)
        return nullptr;

    descriptor.resize(size);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    ACL* list = nullptr;
    if (!GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size))
        report += Format(L"[ACLInfo]Failed to get file security information (%u)\n", GetLastError());
    else if (!GetSecurityDescriptorDacl(descriptor.data(), &present, &list, &defaulted))
        report += Format(L"[ACLInfo]Failed to retrieve DACL from security descriptor (%u)\n", GetLastError());
    else if (!present)
        report += L"[ACLInfo]DACL was not found.\n";
    else if (!list)
        report += L"[ACLInfo]DACL is nullptr.\n";
    return present ? list : nullptr;
}

} // namespace

bool CACLInfo::Load(std::wstring& report)
{
    entries_.clear();
    Bytes descriptor;
    ACL* list = ReadDacl(path_, descriptor, report);
    if (!list)
        return false;

    for (DWORD index = 0; index < list->AceCount; ++index)
    {
        // An entry that denies is laid out like one that allows. The other kinds aren't, and are left out.
        ACCESS_ALLOWED_ACE* entry = nullptr;
        if (!GetAce(list, index, reinterpret_cast<void**>(&entry)))
        {
            report += Format(L"[ACLInfo]Failed to get ace %u (%u)\n", index, GetLastError());
            continue;
        }

        const bool allowed = entry->Header.AceType == ACCESS_ALLOWED_ACE_TYPE;
        if (!allowed && entry->Header.AceType != ACCESS_DENIED_ACE_TYPE)
            continue;

        auto* sid = reinterpret_cast<uint8_t*>(&entry->SidStart);
        entries_.push_back({Bytes(sid, sid + GetLengthSid(sid)), entry->Mask, allowed});
    }
    return true;
}

void CACLInfo::Print(std::wstring& report) const
{
    if (entries_.empty())
        report += L"No ACL Info\n";

    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
    {
        if (const std::optional<std::wstring> account = LookUpAccount(entry->sid))
        {
            report += Format(L"%s%s [%s]\n", entry->allowed ? L"Allowed to: " : L"Denied from: ", *account,
                             DescribeRights(entry->rights, entry->allowed));
        }
    }
}

} // namespace qel

#include "foundation/security/security.h"

#include "foundation/base/immortal.h"
#include "foundation/base/last_error.h"
#include "foundation/system/os_version.h"

#include <aclapi.h>
#include <cstdio>
#include <sddl.h>

namespace qel {
namespace {

// (A;flags;rights;;;who) allows: WD is everyone and BA the administrators; GR, GW, GX, SD and GA are read, write,
// execute, delete and all; OICI is inherited by files and folders. (ML;;NW;;;LW) is the low-integrity label.
constexpr wchar_t kSharedFileDescriptor[] = L"D:(A;;GRGWGXSD;;;WD)(A;;GA;;;BA)";
constexpr wchar_t kSharedObjectDescriptor[] = L"D:(A;;GA;;;WD)S:(ML;;NW;;;LW)";
constexpr wchar_t kCreatedFileDescriptor[] = L"D:(A;OICI;GRGWGXSD;;;WD)(A;OICI;GA;;;BA)";

bool Succeeded(DWORD error)
{
    return error == ERROR_SUCCESS || FailWith(error);
}

/// The path is a copy because Windows asks for one that it may write to.
bool SetDacl(std::wstring path, ACL* list)
{
    return Succeeded(
        SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, list, nullptr));
}

} // namespace

SecurityAttributes::SecurityAttributes(const std::wstring& descriptor)
{
    if (!IsWindowsVistaOrLater())
        return;

    // The log can't be told: it needs these attributes to open its file.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1, descriptor_.Put(),
                                                              nullptr))
        std::printf("ConvertStringSecurityDescriptorToSecurityDescriptor Error %lu\n", GetLastError());
    attributes_ = {sizeof(attributes_), descriptor_.Get(), FALSE};
}

ACL* SecurityAttributes::Dacl() const
{
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    ACL* list = nullptr;
    if (!descriptor_ || !GetSecurityDescriptorDacl(descriptor_.Get(), &present, &list, &defaulted) || !present)
        return nullptr;
    return list;
}

CDefaultSecurity& CDefaultSecurity::GetInstance()
{
    static Immortal<CDefaultSecurity> security;
    return *security;
}

CDefaultSecurity::CDefaultSecurity() : files_(kSharedFileDescriptor), objects_(kSharedObjectDescriptor) {}

CFileSecurity& CFileSecurity::GetInstance()
{
    static Immortal<CFileSecurity> security;
    return *security;
}

CFileSecurity::CFileSecurity() : attributes_(kCreatedFileDescriptor) {}

bool CFileSecurity::ApplyToPath(const std::wstring& path) const
{
    ACL* list = attributes_.Dacl();
    return list && SetDacl(path, list);
}

bool CFileSecurity::GrantEveryoneAccess(const std::wstring& path) const
{
    if (!attributes_.Dacl())
        return false;

    ACL* current = nullptr;
    UniqueLocal<PSECURITY_DESCRIPTOR> descriptor;
    if (!Succeeded(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                         &current, nullptr, descriptor.Put())))
        return false;

    // Without a list everyone has every right already; a list of this one entry would take the others away.
    if (!current)
        return true;

    SID everyone{SID_REVISION, 1, SECURITY_WORLD_SID_AUTHORITY, {SECURITY_WORLD_RID}};
    EXPLICIT_ACCESS_W grant{GENERIC_READ | GENERIC_EXECUTE, GRANT_ACCESS, NO_INHERITANCE, {}};
    BuildTrusteeWithSidW(&grant.Trustee, &everyone);

    UniqueLocal<ACL*> merged;
    return Succeeded(SetEntriesInAclW(1, &grant, current, merged.Put())) && SetDacl(path, merged.Get());
}

} // namespace qel

#include "foundation/process/firewall.h"

#include "foundation/base/com.h"
#include "foundation/base/unique.h"

#include <netfw.h>

namespace qel {
namespace {

ComPtr<INetFwProfile> FirewallGetCurrentProfile()
{
    const auto manager = ComPtr<INetFwMgr>::Create(__uuidof(NetFwMgr));
    ComPtr<INetFwPolicy> policy;
    ComPtr<INetFwProfile> profile;
    if (!manager || FAILED(manager->get_LocalPolicy(policy.Put())) || FAILED(policy->get_CurrentProfile(profile.Put())))
        return {};
    return profile;
}

bool IsFirewallAppEnabled(INetFwAuthorizedApplications& applications, BSTR path)
{
    ComPtr<INetFwAuthorizedApplication> application;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    return SUCCEEDED(applications.Item(path, application.Put())) && application &&
           SUCCEEDED(application->get_Enabled(&enabled)) && enabled == VARIANT_TRUE;
}

bool AddFirewallApp(INetFwAuthorizedApplications& applications, BSTR path, BSTR name)
{
    const auto application = ComPtr<INetFwAuthorizedApplication>::Create(__uuidof(NetFwAuthorizedApplication));
    return application && SUCCEEDED(application->put_ProcessImageFileName(path)) &&
           SUCCEEDED(application->put_Name(name)) && SUCCEEDED(applications.Add(application.Get()));
}

/// Empty for an empty text too.
UniqueBstr ToBstr(const std::wstring& text)
{
    return UniqueBstr(text.empty() ? nullptr : SysAllocString(text.c_str()));
}

} // namespace

bool AddFirewallException(const std::wstring& program_path, const std::wstring& display_name)
{
    const UniqueBstr path = ToBstr(program_path);
    const ComPtr<INetFwProfile> profile = FirewallGetCurrentProfile();
    ComPtr<INetFwAuthorizedApplications> applications;
    if (!path || !profile || FAILED(profile->get_AuthorizedApplications(applications.Put())))
        return false;
    if (IsFirewallAppEnabled(*applications.Get(), path.Get()))
        return true;

    const UniqueBstr name = ToBstr(display_name);
    return name && AddFirewallApp(*applications.Get(), path.Get(), name.Get());
}

} // namespace qel

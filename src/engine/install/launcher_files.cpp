#include "engine/install/launcher_files.h"

#include "engine/install/resource_list.h"
#include "foundation/files/file_system.h"
#include "foundation/files/file_version.h"
#include "foundation/files/folders.h"
#include "foundation/files/resources.h"
#include "foundation/files/safe_replace.h"
#include "foundation/files/scratch_folder.h"
#include "foundation/log/log.h"
#include "foundation/process/firewall.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "qel/setup_block.h"

#include <shlobj.h>

#include <algorithm>

namespace qel {
namespace {

/// One package's launcher files on their way to the disk.
class LauncherFileInstaller
{
public:
    LauncherFileInstaller(const InstallParams& params, Failure& error) : params_(params), error_(error) {}

    bool Run();

private:
    std::optional<std::vector<ResourceEntry>> LoadResourceList();
    bool ExpandDestination(ResourceEntry& entry);
    std::optional<uint64_t> GetPackagedVersion(const ResourceEntry& entry);
    bool InstallEntry(const ResourceEntry& entry, uint64_t packaged_version);
    bool Register(const ResourceEntry& entry);
    bool FailResource(const std::wstring& target, uint16_t resource, DWORD error = GetLastError());
    bool Fail(ErrorResult code, DWORD sub_code = 0);

    const InstallParams& params_;
    Failure& error_;
    UniqueModule package_;
    const ScratchFolder scratch_;
};

bool LauncherFileInstaller::Run()
{
    const std::optional<std::vector<ResourceEntry>> entries = LoadResourceList();
    if (!entries)
        return false;

    bool all_installed = true;
    for (const ResourceEntry& entry : *entries)
    {
        const std::optional<uint64_t> version = GetPackagedVersion(entry);
        if (!version)
            return false;
        all_installed = InstallEntry(entry, *version) && all_installed;
    }
    return all_installed;
}

std::optional<std::vector<ResourceEntry>> LauncherFileInstaller::LoadResourceList()
{
    // As an image: mapping the file as data would take in the gigabytes of game behind it.
    package_.Reset(LoadLibraryExW(params_.setup_package_path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    const ByteView list = package_ ? GetResourceBytes(package_.Get(), kLauncherListResource) : ByteView();
    if (list.empty())
    {
        FailResource({}, kLauncherListResource);
        return std::nullopt;
    }

    std::optional<std::vector<ResourceEntry>> entries = ParseResourceList(AnsiToWide(AsText(list)));
    if (!entries)
        Fail(ErrorResult::BadResourceLine);
    else if (!std::ranges::all_of(*entries, [this](ResourceEntry& entry) { return ExpandDestination(entry); }))
        entries.reset();
    return entries;
}

bool LauncherFileInstaller::ExpandDestination(ResourceEntry& entry)
{
    constexpr std::wstring_view kSharedRootToken = L"$ZrShared$";
    const std::optional<std::wstring> path = ExpandPathTokens(entry.destination);
    if (path && (!params_.shared_root_folder.empty() || path->find(kSharedRootToken) == path->npos))
    {
        entry.destination = ReplaceAll(*path, kSharedRootToken, params_.shared_root_folder);
        return true;
    }

    Log(L"Cannot get special folder");
    Log(L"Windows : %s", GetWindowsFolder());
    Log(L"Program Files : %s", GetProgramFilesFolder());
    Log(L"App Data Dir : %s", GetShellFolder(CSIDL_COMMON_APPDATA).value_or(std::wstring()));
    return Fail(ErrorResult::NoSpecialFolder);
}

/// Windows reads a version only from a file, so the resource becomes one for a moment.
std::optional<uint64_t> LauncherFileInstaller::GetPackagedVersion(const ResourceEntry& entry)
{
    const std::wstring copy = JoinPath(scratch_.Path(), Format(L"QEL%u.tmp", entry.resource));
    const ByteView content = GetResourceBytes(package_.Get(), entry.resource);
    if (!scratch_ || content.empty())
    {
        FailResource(copy, entry.resource);
        return std::nullopt;
    }
    if (const Result<> written = WriteWholeFile(copy, content); !written)
    {
        FailResource(copy, entry.resource, written.Why().detail);
        return std::nullopt;
    }
    return GetFileVersionNumber(copy);
}

bool LauncherFileInstaller::InstallEntry(const ResourceEntry& entry, uint64_t packaged_version)
{
    const uint64_t installed_version = GetFileVersionNumber(entry.destination);
    if (installed_version > packaged_version)
        return Register(entry);
    const Result<> replaced = SafeReplaceFile(entry.destination, GetResourceBytes(package_.Get(), entry.resource));
    if (replaced)
        return Register(entry);

    // A running launcher holds its files. That does no harm when they are as good as ours.
    FailResource(entry.destination, entry.resource, replaced.Why().detail);
    return installed_version == packaged_version && FileExists(entry.destination);
}

bool LauncherFileInstaller::Register(const ResourceEntry& entry)
{
    switch (entry.registration)
    {
    case RegistrationType::None:
        return true;
    case RegistrationType::FirewallException:
        if (!AddFirewallException(entry.destination, entry.firewall_name))
        {
            Log(L"Cannot Regitster Firewall(%s,%s)", entry.destination, entry.firewall_name);
            Fail(ErrorResult::FirewallException);
        }
        return true;
    default:
        Log(L"Invalid Register Type(%d)", entry.registration);
        return Fail(ErrorResult::BadRegistrationType);
    }
}

bool LauncherFileInstaller::FailResource(const std::wstring& target, uint16_t resource, DWORD error)
{
    Log(L"Cannot Load Resource(%s,%s,%d)", params_.setup_package_path, target, resource);
    return Fail(ErrorResult::ExtractResource, error);
}

bool LauncherFileInstaller::Fail(ErrorResult code, DWORD sub_code)
{
    error_ = {.detail = sub_code, .result = code, .stage = Stage::InstallingLauncher};
    return false;
}

} // namespace

bool InstallLauncherFiles(const InstallParams& params, Failure& error)
{
    return LauncherFileInstaller(params, error).Run();
}

} // namespace qel

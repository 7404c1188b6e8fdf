#include "engine/install/installer.h"

#include "engine/job/job_state.h"
#include "foundation/files/folders.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/system/machine.h"
#include "foundation/text/path.h"

namespace qel {

CQELInstaller::CQELInstaller(const InstallParams& params)
    : params_(params), data_folder_(GetTempFolder().value_or(std::wstring()))
{
    Job().Log(L"User Temp Directory : %s", data_folder_);
}

void CQELInstaller::DeleteRootPath() const
{
    if (!params_.delete_target)
        return;

    Job().SetStage(Stage::DeletingInstallFolder);
    Job().Log(L"Delete RootPath : %s", params_.install_folder);
    if (!EmptyInstallFolder(params_, data_folder_))
        Job().Log(L"RootPath is kept : it holds the package or the download folder");
}

bool EmptyInstallFolder(const InstallParams& params, const std::wstring& also_keep)
{
    for (const std::wstring& needed : {params.setup_package_path, params.download_folder, also_keep})
    {
        if (!needed.empty() && IsSameOrInsideFolder(needed, params.install_folder))
            return false;
    }
    DeleteFolderTree(params.install_folder);
    return true;
}

void LogTargetDriveInfo(const std::wstring& path)
{
    const std::wstring drive = WithoutTrailingBackslash(GetPathRoot(path));
    if (drive.empty())
        return;

    const std::wstring root = WithTrailingBackslash(drive);
    if (const std::optional<DiskSpace> space = Machine::Current().GetDiskSpace(root))
        Job().Log(L"Target Drive(%s) Free Size : %I64u / Full Size : %I64u", drive, space->available, space->total);

    wchar_t file_system[MAX_PATH + 1];
    DWORD flags = 0;
    if (GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, file_system, std::size(file_system)))
        Job().Log(L"Target Drive FileSystem : %s / Flags : %u", file_system, flags);
}

} // namespace qel

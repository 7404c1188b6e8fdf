#include "engine/patch/last_file_backup.h"

#include "engine/job/job_state.h"
#include "foundation/files/file_system.h"
#include "foundation/text/path.h"

namespace qel {
namespace {

DWORD CALLBACK HeedJob(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE, void*)
{
    return Job().ShouldContinue() ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
}

} // namespace

void LastFileBackup::BackupLastFile(const CPatchDownInfo& info, const std::wstring& install_folder)
{
    if (info.patch_list.empty() || info.patch_list.back().path != info.list.entries.back().path)
        return;

    const std::wstring& name = info.patch_list.back().path;
    const std::wstring installed = JoinPath(install_folder, name);
    const std::wstring backup = JoinPath(info.download_folder, name);
    if (!FileExists(installed))
        return;

    CreateParentFoldersSecure(backup);
    RemoveFile(backup);
    if (CopyFileExW(installed.c_str(), backup.c_str(), HeedJob, nullptr, nullptr, 0))
    {
        installed_ = installed;
        backup_ = backup;
    }
}

void LastFileBackup::RestoreLastFile() const
{
    constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    if (!backup_.empty())
        MoveFileExW(backup_.c_str(), installed_.c_str(), kFlags);
}

} // namespace qel

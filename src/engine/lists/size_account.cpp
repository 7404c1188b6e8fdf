#include "engine/lists/size_account.h"

#include "engine/lists/file_list.h"
#include "foundation/machine/drives.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"

#include <algorithm>
#include <limits>

namespace qel {
namespace {

constexpr uint64_t kUsualClusterSize = 4096;

/// A list can claim any size, and a sum that wrapped would look small.
uint64_t SaturatingSum(uint64_t first, uint64_t second)
{
    return first + std::min(second, std::numeric_limits<uint64_t>::max() - first);
}

std::wstring DriveRoot(const std::wstring& folder)
{
    return folder.empty() ? L"C:\\" : WithTrailingBackslash(GetPathRoot(folder));
}

uint64_t RoundUpToClusters(uint64_t bytes, const std::wstring& root)
{
    DWORD sectors_per_cluster = 0;
    DWORD bytes_per_sector = 0;
    DWORD clusters = 0;
    GetDiskFreeSpaceW(root.c_str(), &sectors_per_cluster, &bytes_per_sector, &clusters, &clusters);

    const uint64_t reported = uint64_t{sectors_per_cluster} * bytes_per_sector;
    const uint64_t cluster = reported != 0 ? reported : kUsualClusterSize;
    return SaturatingSum(bytes, (cluster - bytes % cluster) % cluster);
}

} // namespace

void PatchSizeAccount::AddFile(uint64_t local_size, const FileListEntry& entry)
{
    if (entry.size > local_size)
        growth_bytes_ = SaturatingSum(growth_bytes_, entry.size - local_size);

    if (entry.IsDelta())
    {
        download_bytes_ = SaturatingSum(download_bytes_, entry.ChosenDelta().delta_size);
        largest_delta_target_ = std::max(largest_delta_target_, entry.size);
    }
    else if (entry.IsWholeFile() && download_type_ == DownloadType::Grid)
    {
        download_bytes_ = SaturatingSum(download_bytes_, entry.packed_size);
    }
}

bool PatchSizeAccount::CheckDiskSpace(const std::wstring& download_folder, const std::wstring& install_folder)
{
    // A delta builds the new file beside the old one, one file at a time.
    const uint64_t install_bytes = SaturatingSum(growth_bytes_, largest_delta_target_);
    const std::wstring download_root = DriveRoot(download_folder);
    const std::wstring install_root = DriveRoot(install_folder);

    shortages_.clear();
    // "c:" and "C:" are one disk, whose room must cover both needs at once.
    if (EqualsNoCase(download_root, install_root))
    {
        CheckDrive(download_root, SaturatingSum(download_bytes_, install_bytes));
    }
    else
    {
        CheckDrive(download_root, download_bytes_);
        CheckDrive(install_root, install_bytes);
    }
    return shortages_.empty();
}

void PatchSizeAccount::CheckDrive(const std::wstring& root, uint64_t needed_bytes)
{
    const std::optional<uint64_t> free_bytes = root.empty() ? std::nullopt : QueryFreeDiskSpace(root);
    if (!free_bytes)
        return;

    const uint64_t needed = RoundUpToClusters(needed_bytes, root);
    if (needed > *free_bytes)
        shortages_.push_back({root.front(), needed - *free_bytes});
}

} // namespace qel

#pragma once

#include "games/job_params.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct FileListEntry;

/// A drive that hasn't the room that a job needs.
struct SizeShortage
{
    wchar_t drive = 0;
    uint64_t lacking_bytes = 0;

    bool operator==(const SizeShortage&) const = default;
};

/// Sums what a patch will need on the drive of its downloads and on the drive of the game.
class PatchSizeAccount
{
public:
    /// A grid download stores whole-file patches before they are applied; a server download inflates them into place.
    explicit PatchSizeAccount(DownloadType download_type) : download_type_(download_type) {}

    /// Counts a file whose patch file has been chosen.
    void AddFile(uint64_t local_size, const FileListEntry& entry);

    /// True when there is room. A drive that won't tell its free space is taken to have enough.
    bool CheckDiskSpace(const std::wstring& download_folder, const std::wstring& install_folder);

    /// What the last check found lacking, the download drive first.
    const std::vector<SizeShortage>& GetSizeList() const { return shortages_; }

private:
    void CheckDrive(const std::wstring& root, uint64_t needed_bytes);

    DownloadType download_type_;
    uint64_t growth_bytes_ = 0;
    uint64_t download_bytes_ = 0;
    uint64_t largest_delta_target_ = 0;
    std::vector<SizeShortage> shortages_;
};

} // namespace qel

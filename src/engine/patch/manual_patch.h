#pragma once

#include "engine/lists/file_list.h"

namespace qel {

/// The registry records through which a manual patch, which brings patch files without the network, hands them to
/// the next patch run.
class CManualPatch
{
public:
    /// One record: files that wait in a folder.
    struct CPatchInfo
    {
        /// `file_list` has a name on each line. Unsafe names are dropped, and all of them if the folder is gone.
        CPatchInfo(const std::wstring& folder, std::wstring_view file_list);

        std::wstring path;
        std::vector<std::wstring> files;
    };

    /// `base` is the game's registry key as a path text, root included.
    explicit CManualPatch(const std::wstring& base);

    /// Whether a record can name `folder`.
    static bool CanRecord(const std::wstring& folder);

    /// Adds a record of `files`, relative to `folder`, which must be one that `CanRecord`. Without files there is
    /// nothing to record. False when the registry refused.
    bool Save(const std::wstring& folder, const std::vector<std::wstring>& files) const;

    /// Reads the records and removes them from the registry.
    std::vector<CPatchInfo> Load() const;

    /// Moves the records' files into `target`, which must exist. A file that won't move is deleted.
    static bool MoveRecordedFiles(const std::wstring& target, const std::vector<CPatchInfo>& records);

private:
    std::wstring key_;
};

/// Takes the records when it is made, and keeps them for the location whose download asks for one of their files.
class CManualPatchEx : public CManualPatch
{
public:
    explicit CManualPatchEx(const std::wstring& base) : CManualPatch(base), pending_(Load()) {}

    /// False when nothing was moved.
    bool Apply(const std::wstring& download_folder, const std::vector<FileRecord>& download_list) const;

private:
    std::vector<CPatchInfo> pending_;
};

} // namespace qel

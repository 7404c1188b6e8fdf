#pragma once

#include "foundation/files/untrusted_name.h"

#include "engine/lists/file_list.h"
#include "foundation/files/file.h"

namespace qel {

/// Picks the first delta from a local file with `local_checksum`; without such a delta, or without a checksum, the
/// whole file. Notes the choice in `entry` and gives the file to download.
FileRecord ChoosePatchFile(ListVersion version, FileListEntry& entry, std::optional<uint32_t> local_checksum = {});

enum class ApplyResult
{
    /// The target is the listed file, and has the list's time.
    Applied,

    /// The patch file made something else of it. That is logged, but is no error of the job yet.
    Mismatch,

    /// The job has its error, or was cancelled.
    Failed,
};

/// Expands a whole-file patch straight over `target`.
ApplyResult DecompressGzFile(const std::wstring& gz_path, const std::wstring& target, const FileListEntry& entry);

/// Builds the new file beside `target`, which it replaces only when it is right.
ApplyResult ApplyDeltaFile(const std::wstring& target, const std::wstring& delta_path, const FileListEntry& entry);

/// The game file that a listed name patches, as the list's gate admits it. Empty, with the job's error and a log line,
/// when the gate refuses it, or when there is no gate.
std::optional<std::wstring> FindPatchTarget(NameGate* gate, const std::wstring& name);

/// Creates or empties a game file that is about to be inflated. A failure is logged and becomes the job's error.
File CreatePatchTarget(const std::wstring& path);

/// Gives a verified file the list's time, by which later checks know it without reading it, and closes it.
/// When closing brings a write error to light, that is the job's error and the file is deleted.
bool CommitPatchedFile(File& file, const std::wstring& path, const FILETIME& time);

} // namespace qel

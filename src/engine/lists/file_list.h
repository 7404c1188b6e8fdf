#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/win32.h"
#include "foundation/files/file_system.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/remote_file.h"
#include "games/name_gate.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel {

/// The list's name under a patch location.
constexpr wchar_t kFileListName[] = L"files.nfo2";

/// Far beyond any game's list; what is larger is not read into memory.
constexpr size_t kMaxFileListSize = 128 * kMiB;

/// The longest name of a listed file or of a patch file.
constexpr size_t kMaxListedNameLength = 255;

/// What "-1" in a size field reads as. As the expected size of a download it accepts any length.
constexpr uint64_t kAnySize = 0xFFFFFFFF;

enum class ListVersion : int32_t
{
    None = 0,
    V200 = 200,
    V300 = 300,
    V400 = 400,
};

/// How a file is brought up to date. Lists of version 400 put checksums into the names of their patch files.
enum class PatchKind : uint32_t
{
    None = 0,
    WholeFile = 3,
    Delta = 6,
    WholeFileByChecksum = 8,
    DeltaByChecksum = 9,

    /// The download has put the final file in place.
    InPlace = 11,
};

/// A listed file, or a file to download.
struct FileRecord
{
    std::wstring name;

    /// Adler-32 from 0, like every checksum of a list. For a download, 0 means that none is known.
    uint32_t checksum = 0;

    uint64_t size = 0;
    FILETIME time{};
};

using FileListMap = std::map<std::wstring, FileRecord, std::less<>>;

/// A delta that turns the local file with `base_checksum` into the listed one.
struct DeltaInfo
{
    uint32_t base_checksum = 0;
    uint64_t delta_size = 0;
    uint32_t delta_checksum = 0;
};

/// One file of the game, with the patch files that the server has for it.
struct FileListEntry
{
    bool IsWholeFile() const { return kind == PatchKind::WholeFile || kind == PatchKind::WholeFileByChecksum; }
    bool IsDelta() const { return kind == PatchKind::Delta || kind == PatchKind::DeltaByChecksum; }

    /// Only while `IsDelta`.
    const DeltaInfo& ChosenDelta() const { return deltas[delta_index - 1]; }

    /// Relative to the install folder, and known to stay inside it.
    std::wstring path;

    uint32_t checksum = 0;
    uint64_t size = 0;
    FILETIME time{};

    /// Of the whole-file patch.
    uint64_t packed_size = 0;
    uint32_t packed_checksum = 0;

    std::vector<DeltaInfo> deltas;

    /// The chosen patch file: its kind, its name, and for a delta its place in `deltas`, counted from 1.
    PatchKind kind = PatchKind::None;
    std::wstring patch_name;
    uint32_t delta_index = 0;
};

struct FileList
{
    ListVersion version = ListVersion::None;
    std::vector<FileListEntry> entries;
};

/// Where a list's text is at fault.
struct FileListFault
{
    bool in_header = false;
    std::wstring line;

    /// When the line names a file that an earlier line named already: that line's name, and its own.
    std::optional<std::pair<std::wstring, std::wstring>> same_file;
};

/// Makes a refused list the job's error, and logs why: `unreadable` unless the header was at fault, and the two names
/// that reach one file, as `names_of` ("names of files.nfo") says whose they are.
void FailWithListFault(const FileListFault& fault, const std::wstring& unreadable, std::wstring_view names_of);

/// Parses a whole list. A line that runs short, whose path is unsafe or too long, or that names the file of an earlier
/// line (as Windows compares names) spoils all of it. `gate`, when given, is handed the names and judges them.
std::optional<FileList> ParseFileList(std::wstring_view text, FileListFault& fault, NameGate* gate = nullptr);

/// Reads a downloaded list, which is in the ANSI code page. A failure is logged and becomes the job's error.
std::optional<FileList> ReadFileList(ByteView bytes, NameGate* gate = nullptr);

/// A list's text as every reader takes its bytes: in the system's code page, as publishers write it.
std::wstring DecodeFileList(ByteView bytes);

/// The short reader, for the cache: each file's checksum, size and time by path.
/// Empty when the list is faulty, names a file twice, or its version is neither 200 nor 400.
FileListMap ParseFileListText(std::wstring_view text);

/// The name of a patch file of `entry`: the whole file's for `delta_index` 0, else that delta's, counted from 1.
std::wstring PatchFileName(ListVersion version, const FileListEntry& entry, uint32_t delta_index);

/// Makes the job's error for a list of a location that couldn't be had whole. A server that tells no length is told
/// as one, with a line for the publisher: no further attempt mends it.
bool FailListDownload(const Failure& why);

/// The address of `name`, which is already escaped, under a location.
std::wstring LocationUrl(std::wstring_view location, std::wstring_view name);

/// The time and size that the download server gives for the list at `url`, asked without the list itself, which a
/// large game's list would make a read of its own.
Result<RemoteFileHead> AskFileListHead(std::wstring_view url, const TransferOptions& options = {});

/// No time zone is applied. Zero for a time that makes no sense.
FILETIME ToFileTime(const SYSTEMTIME& time);

/// Equal within the two seconds that FAT rounds to. Times whose upper halves differ never are.
bool IsSameFileTime(const FILETIME& first, const FILETIME& second);

/// Whether a file is as the launcher left it after writing or checking it for `entry`: of its size, and stamped with
/// its time.
bool HasListedSizeAndTime(const FileInfo& local, const FileListEntry& entry);

/// The sizes of records or entries, together.
template <typename File>
uint64_t TotalSize(const std::vector<File>& files)
{
    uint64_t total = 0;
    for (const File& file : files)
        total += file.size;
    return total;
}

} // namespace qel

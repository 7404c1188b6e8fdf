#pragma once

#include "engine/lists/file_list.h"

namespace qel {

/// The server's list as it was when the game was last patched: the release that the game holds. With an empty text it
/// stands for "no cache".
struct FileListCache
{
    std::wstring ToJson() const;

    /// The empty cache unless the time and the text are there. A record that lacks the size and checksum of its list
    /// is of an earlier launcher, and is read as that wrote it.
    static FileListCache FromJson(std::wstring_view json);

    /// Zero when the answer that brought the list named no time.
    SYSTEMTIME last_modified_time{};

    /// The list's text, as every reader takes its bytes (`DecodeFileList`).
    std::wstring nfo_content;

    /// The length and Adler-32 of the list's bytes, by which a release is known where the server names no time.
    uint64_t nfo_size = 0;
    uint32_t nfo_checksum = 0;
};

/// Whether the record has the time of its release.
bool IsDated(const FileListCache& release);

/// Whether `served`, a list as a server gave it, is the release that `recorded` records: the same bytes, and no
/// times that tell them apart. Never for an empty record.
bool IsRecordedRelease(const FileListCache& recorded, const FileListCache& served);

/// Whether a server's list of `served_time` is a later release than the dated record. Only the upper halves of the
/// file times count, which tick every 429 seconds: mirrors of one release differ by less.
bool IsLaterRelease(const FileListCache& recorded, const SYSTEMTIME& served_time);

/// The name of the folder that a release's downloads go to, the same at every run of it: its time to the minute, or
/// where it has none, its list's checksum and length.
std::wstring WorkFolderName(const FileListCache& release);

/// "year month day day-of-week hour minute second milliseconds". Reading leaves missing members 0.
std::wstring SystemTimeToText(const SYSTEMTIME& time);
SYSTEMTIME TextToSystemTime(std::wstring_view text);

/// The empty cache when the file in the game's `folder` is missing or damaged.
FileListCache LoadFileListCache(uint32_t game_code, const std::wstring& folder);
bool SaveFileListCache(uint32_t game_code, const std::wstring& folder, const FileListCache& cache);

/// Deletes the cache of the format before this one.
void DeleteOldFileListCache(uint32_t game_code, const std::wstring& folder);

/// Empty when there is no cache or its list doesn't parse.
FileListMap LoadCachedFileList(uint32_t game_code, const std::wstring& folder);

/// The files of the release that `recorded` records, as the full reader reads them; none for the empty record.
std::vector<FileListEntry> ListRecordedFiles(const FileListCache& recorded);

/// The empty cache unless `location` serves a list.
FileListCache FetchRemoteFileList(const std::wstring& location);

/// A list as it came from a server, with the Last-Modified time of the answer that brought `bytes`; without one it gets
/// the zero time, and is known by its bytes alone. The empty cache unless `bytes` are a list that names at least one
/// file.
FileListCache MakeFileListCache(const std::optional<SYSTEMTIME>& last_modified, ByteView bytes);

/// `MakeFileListCache` for bytes that the full reader has taken already for a list that names files, which aren't
/// read a second time.
FileListCache MakeCacheOfReadList(const std::optional<SYSTEMTIME>& last_modified, ByteView bytes);

} // namespace qel

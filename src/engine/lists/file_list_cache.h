#pragma once

#include "engine/lists/file_list.h"

namespace qel {

/// The server's list as it was when the game was last patched. With an empty text it stands for "no cache".
struct FileListCache
{
    std::wstring ToJson() const;

    /// The empty cache unless both members are there.
    static FileListCache FromJson(std::wstring_view json);

    SYSTEMTIME last_modified_time{};
    std::wstring nfo_content;
};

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

/// The files of the release that the cache records, as the full reader reads them; none in the same cases.
std::vector<FileListEntry> LoadRecordedFiles(uint32_t game_code, const std::wstring& folder);

/// The empty cache unless `location` serves a list.
FileListCache FetchRemoteFileList(const std::wstring& location);

/// A list as it came from a server, with the Last-Modified time of the answer that brought `bytes`. Without one it gets
/// the zero time, which every update check takes for an older release than the server's. The empty cache unless
/// `bytes` are a list that names at least one file.
FileListCache MakeFileListCache(const std::optional<SYSTEMTIME>& last_modified, ByteView bytes);

/// `MakeFileListCache` for bytes that the full reader has taken already for a list that names files, which aren't
/// read a second time.
FileListCache MakeCacheOfReadList(const std::optional<SYSTEMTIME>& last_modified, ByteView bytes);

} // namespace qel

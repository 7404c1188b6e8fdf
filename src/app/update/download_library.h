#pragma once

namespace qel {

/// The grid download engines, which lie beside this library.
enum class DownloadLibrary
{
    Grid,   ///< "zrDownload.dll"
    GridV5, ///< "zrDownloadV5u.dll"
};

enum class LibrarySource
{
    Published, ///< The first build of the publisher's list that this launcher may use and can get.
    Local,     ///< Whatever file is there; nothing is fetched.
};

/// True when the library is in place afterwards, as `source` has it.
bool UpdateDownloadLibrary(LibrarySource source, DownloadLibrary library);

} // namespace qel

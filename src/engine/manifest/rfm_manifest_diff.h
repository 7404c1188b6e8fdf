#pragma once

// Decides what a run has to do, by comparing the current manifest with the stored one and with what the folder shows.

#include "engine/manifest/rfm_manifest.h"

namespace qel {

/// The way to a file's new content: the objects of `source`, gathered in a temporary file beside it.
struct RFMFileRoute
{
    bool IsDelta() const { return source != target; }
    std::wstring TemporaryPath() const { return path + (IsDelta() ? kDeltaSuffix : kWholeSuffix); }

    std::wstring path;

    /// The file's entry in the release.
    const RFMFile* target = nullptr;

    /// `target` itself, or the file's entry in the delta manifest.
    const RFMFile* source = nullptr;
};

/// Whether the record says that `path` holds `target`, and a file of that size is there. The file isn't opened.
bool IsUpToDate(const RFMFile& recorded, const RFMFile& target, const std::wstring& path);

/// Whether `recorded` lists the first of the route's objects, and the temporary file really starts with them.
bool CanResume(const RFMFile& recorded, const RFMFileRoute& route);

/// The names of the files that only the stored manifest lists.
std::vector<std::wstring> ListRemovedFiles(const RFMManifestPair& pair);

/// Adds to `entry` the objects that the first `limit` bytes of a local file make up.
/// False when the file can't be read, or the job is cancelled.
[[nodiscard]] bool HashLocalFile(const std::wstring& path, RFMFile& entry, uint64_t limit = UINT64_MAX);

} // namespace qel

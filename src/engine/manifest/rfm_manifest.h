#pragma once

#include "engine/manifest/rfm_manifest_body.h"
#include "foundation/base/win32.h"
#include "foundation/net/transfer.h"

namespace qel {

struct RFMManifestHeader
{
    /// The release, and the name of its manifest on the server.
    std::wstring name;

    /// Stored manifest only. While a move to `name` is unfinished, the release that it started from.
    std::wstring origin;

    /// Stored manifest only. While an install is unfinished, its folder.
    std::wstring resume_path;
};

/// Describes a game's files as lists of objects: either a release on the server, or what the local files hold.
/// Not thread-safe, and nothing here logs or records an error.
class RFMManifest
{
public:
    static std::wstring BuildFilePath(uint32_t game_code, const std::wstring& folder);

    /// True when the folder has no manifest file afterwards.
    static bool DeleteFile(uint32_t game_code, const std::wstring& folder);

    /// Fetches the release `header.name` into `body`. False when it can't be had or isn't sound.
    bool Download(const std::wstring& base, const TransferOptions& transfer = {});

    /// Fetches the deltas from `stored`'s origin to this release into `delta_body`. False when there are none.
    bool DownloadVersion(const std::wstring& base, const RFMManifest& stored, const TransferOptions& transfer = {});

    /// Writes header and body as the folder's manifest file, all at once or not at all. False without a folder.
    bool Save(uint32_t game_code, const std::wstring& folder) const;

    /// False, leaving this manifest cleared, unless the file is whole and names a release.
    /// A body that isn't sound comes back without files.
    bool Load(uint32_t game_code, const std::wstring& folder);

    void Clear() { *this = {}; }

    RFMManifestHeader header;
    RFMManifestBody body;
    RFMManifestBody delta_body;

    /// The half-written files were meant for another release, and start again. Never saved.
    bool reset_partial_files = false;
};

/// The two manifests of a run. The owner names `current`, and saves `stored` after the run, however that ended.
class RFMManifestPair
{
public:
    /// Loads `stored`. True unless it says that the folder holds the whole of the current release.
    bool IsStoredStale(uint32_t game_code, const std::wstring& folder);

    /// Loads `stored`. The folder of an unfinished install of the current release, or nothing.
    std::wstring GetStoredResumePathIfSameName(uint32_t game_code, const std::wstring& folder);

    /// Starts the move of `stored` to the current release, or redirects the one under way. It has an origin from here
    /// until the owner empties that, after a successful patch.
    void AdoptCurrentName();

    /// After a finished install: forgets the resume path, and deletes the manifest file in `folder`.
    void ClearStored(uint32_t game_code, const std::wstring& folder);

    RFMManifest current;
    RFMManifest stored;
};

} // namespace qel

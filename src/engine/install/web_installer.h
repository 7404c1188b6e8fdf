#pragma once

#include "engine/download/download.h"
#include "engine/install/installer.h"
#include "games/game.h"

namespace qel {

/// The folder below `download_root` in which a web install of the game's current release keeps its downloads. Asks
/// the server for the release's time, until `cancel` (if any) is set: never on the way to a window. Empty when that
/// can't be had.
std::wstring FindInstallWorkFolder(const CGame& game, std::wstring_view download_root, HANDLE cancel = nullptr);

/// Installs from a download location: a package's list (".nfo"), one cabinet, a setup program, or an install
/// description (".xml"). Each release gets a download folder of its own, which outlives a failure so that the next
/// attempt can resume.
class CWebInstaller final : public CQELInstaller
{
public:
    using CQELInstaller::CQELInstaller;

    bool Install() override;
    ProgressInfo GetProgressInfo() const override;

private:
    bool PrepareFileList();
    bool PrepareFromList();
    bool PrepareSingleFile();
    bool PrepareFromDescription();
    bool DateDownloadFolder(std::wstring_view kind, ErrorResult on_failure);
    std::wstring_view DownloadRoot() const;
    void DeletePreviousDownload(const std::wstring& folder) const;
    bool DeleteWorkFolder(const std::wstring& folder) const;
    bool FetchMissingSizes();

    bool DownloadFiles(const std::wstring& folder);
    bool InstallFromList();
    bool RunSetup();
    bool IsDownloadTrusted(const std::wstring& folder) const;

    /// What the job names, and the file that gets installed. They differ for an install description.
    std::wstring job_url_;
    std::wstring url_;
    std::wstring arguments_;

    /// Holds all of the game's downloads, once the release's time is known. Empty while they go to the temporary
    /// folder.
    std::wstring root_folder_;

    std::vector<FileRecord> files_;
    std::unique_ptr<CQELDownload> download_;
};

} // namespace qel

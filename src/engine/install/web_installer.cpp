#include "engine/install/web_installer.h"

#include "engine/install/cab_info.h"
#include "engine/install/install_description.h"
#include "engine/install/package_extraction.h"
#include "engine/install/setup_program.h"
#include "engine/job/job_state.h"
#include "engine/lists/setup_location.h"
#include "foundation/base/last_error.h"
#include "foundation/files/file_system.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/files/scratch_folder.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/download.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/display.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "services/trust/trusted_code.h"

#include <algorithm>

namespace qel {
namespace {

bool IsList(std::wstring_view name)
{
    return EndsWithNoCase(name, L".nfo");
}

bool IsPackage(std::wstring_view name)
{
    return IsList(name) || EndsWithNoCase(name, L".cab");
}

bool IsProgram(std::wstring_view name)
{
    return EndsWithNoCase(name, L".exe") || EndsWithNoCase(name, L".msi");
}

} // namespace

std::wstring FindInstallWorkFolder(const CGame& game, std::wstring_view download_root, HANDLE cancel)
{
    const std::optional<SYSTEMTIME> release =
        GetReleaseTime(SetupLocation::Parse(game.Info().setup_file_url).url, nullptr, cancel);
    const std::optional<DatedGamePath> place =
        release ? BuildDatedGamePath({.game_code = game.GameCode(), .download_root = download_root}, *release)
                : std::nullopt;
    return place ? place->folder : std::wstring();
}

bool CWebInstaller::Install()
{
    if (!PrepareFileList() || !Job().ShouldContinue())
        return false;

    DeleteRootPath();
    if (!(IsProgram(url_) ? RunSetup() : InstallFromList()))
        return false;

    if (!root_folder_.empty())
        DeleteWorkFolder(root_folder_);
    return true;
}

ProgressInfo CWebInstaller::GetProgressInfo() const
{
    return download_ ? download_->GetProgressInfo() : ProgressInfo();
}

bool CWebInstaller::PrepareFileList()
{
    Job().SetStage(Stage::Starting);
    Job().Log(L"URL : %s", params_.download_locations);

    SetupLocation location = SetupLocation::Parse(params_.download_locations);
    url_ = job_url_ = std::move(location.url);
    arguments_ = std::move(location.arguments);
    if (!IsPlainFileName(GetUrlFileName(url_)))
        return Job().Fail(ErrorResult::BadParameter);

    if (data_folder_.empty() && DownloadRoot().empty())
        return Job().Fail(ErrorResult::BadParameter);
    if (IsPackage(url_) && params_.install_folder.empty())
        return FailWithoutInstallFolder();

    if (IsList(url_))
        return PrepareFromList() && FetchMissingSizes();
    if (IsPackage(url_) || IsProgram(url_))
        return PrepareSingleFile() && FetchMissingSizes();
    if (EndsWithNoCase(url_, L".xml"))
        return PrepareFromDescription() && FetchMissingSizes();
    return Job().Fail(ErrorResult::BadParameter);
}

bool CWebInstaller::PrepareFromList()
{
    if (!DateDownloadFolder(L".nfo", ErrorResult::BadAddress))
        return false;

    // The list stays out of the download folder: until it has proved sound, nothing there is made or deleted.
    const ScratchFolder scratch;
    if (!scratch)
        return Job().Fail(ErrorResult::CreateFile, GetLastError());

    const std::wstring list_path = JoinPath(scratch.Path(), GetUrlFileName(url_));
    if (const Result<> result = DownloadFile(url_, list_path, Job().Transfer()); !result)
    {
        Job().Log(L"Download Failed(%s) : %s", url_, result.Why().what);
        return Job().Fail(ErrorResult::Download);
    }

    std::optional<std::vector<FileRecord>> files = ReadCabInfo(list_path);
    if (!files)
        return false;
    if (files->empty())
        return Job().Fail(ErrorResult::BadList);

    files_ = std::move(*files);
    DeletePreviousDownload(root_folder_);
    return true;
}

bool CWebInstaller::PrepareSingleFile()
{
    files_ = {{.name = GetUrlFileName(url_)}};
    if (!DateDownloadFolder(L".nfo", ErrorResult::BadAddress))
        return false;

    DeletePreviousDownload(GetParentFolder(data_folder_));
    return true;
}

bool CWebInstaller::PrepareFromDescription()
{
    std::optional<CQELInstallDescription> description = CQELInstallDescription::Load(url_, Job().Transfer());
    if (!description)
    {
        Job().Log(L"incorrent .xml file(%s) or could not connected", url_);
        return Job().Fail(ErrorResult::BadInstallDescription);
    }

    url_ = std::move(description->executable_url);
    files_ = std::move(description->files);
    if (!IsProgram(url_) && !ListsCabinets(files_))
        return Job().Fail(ErrorResult::BadInstallDescription);
    if (IsPackage(url_) && params_.install_folder.empty())
        return FailWithoutInstallFolder();
    if (!DateDownloadFolder(L".xml", ErrorResult::Download))
        return false;

    DeletePreviousDownload(GetParentFolder(data_folder_));
    return true;
}

bool CWebInstaller::DateDownloadFolder(std::wstring_view kind, ErrorResult on_failure)
{
    const Result<RemoteFileHead> remote = GetRemoteFileLastModified(url_, Job().Transfer());
    if (!remote)
    {
        Job().Log(L"cannot connect %s file(%s) : %s", kind, url_, remote.Why().what);
        return Job().Fail(on_failure);
    }

    std::optional<DatedGamePath> place = BuildDatedGamePath(
        {.game_code = params_.game_code, .download_root = DownloadRoot(), .scratch_folder = data_folder_},
        remote->last_modified.value_or(LocalTimeNow()));
    if (!place)
        return Job().Fail(ErrorResult::BadParameter);

    root_folder_ = std::move(place->root);
    data_folder_ = std::move(place->folder);
    Job().Log(L"Set Install Data Download Directory : %s", data_folder_);
    return true;
}

std::wstring_view CWebInstaller::DownloadRoot() const
{
    // A setup program that chooses its own folder keeps its download out of the game's.
    return params_.install_folder.empty() ? std::wstring_view() : params_.download_folder;
}

/// Deletes `folder` when this release has no download in it yet: all that it holds is then of older ones.
void CWebInstaller::DeletePreviousDownload(const std::wstring& folder) const
{
    if (root_folder_.empty() || IsFolder(data_folder_) || !IsFolder(folder))
        return;

    Job().Log(L"Delete Prev Install Data : %s", folder);
    if (!DeleteWorkFolder(folder))
        Job().Log(L"Delete fail : %d", GetLastError());
}

bool CWebInstaller::DeleteWorkFolder(const std::wstring& folder) const
{
    // The player chooses both folders, and nothing keeps them from putting the game among its own downloads.
    if (IsSameOrInsideFolder(params_.install_folder, folder))
        return FailWith(ERROR_ACCESS_DENIED);
    return DeleteFolderTree(folder);
}

bool CWebInstaller::FetchMissingSizes()
{
    for (FileRecord& file : files_)
    {
        if (file.size != 0)
            continue;

        const std::wstring url = Format(L"%s/%s", GetUrlFolder(url_), ToForwardSlashes(file.name));
        const Result<uint64_t> size = GetRemoteFileSize(url, Job().Transfer());
        if (!size)
        {
            Job().Log(L"cannot connect Install Data file(%s) : %s", url, size.Why().what);
            return Job().Fail(ErrorResult::Download);
        }
        file.size = *size;
    }
    return true;
}

bool CWebInstaller::DownloadFiles(const std::wstring& folder)
{
    Job().SetStageAndReset(Stage::Downloading, TotalSize(files_));
    download_ = CQELDownload::Create(JobKind::Install, params_);
    if (!download_)
        return false;
    if (download_->DownloadFiles(GetUrlFolder(url_), folder, files_, DownloadOptions::For(params_)))
        return Job().ShouldContinue();

    LogTargetDriveInfo(folder);
    return false;
}

bool CWebInstaller::InstallFromList()
{
    if (!DownloadFiles(data_folder_))
        return false;

    std::vector<PackagePart> parts;
    for (const FileRecord& file : files_)
        parts.push_back({.path = JoinPath(data_folder_, file.name), .size = file.size, .checksum = file.checksum});

    Job().Log(L"Install Path : %s", params_.install_folder);
    if (ListsCabinets(files_))
        return ExtractCab(parts, params_.install_folder, params_.install_type);
    return ExtractZip(parts, ZipLayout::Files, params_.install_folder);
}

bool CWebInstaller::RunSetup()
{
    // Anyone may write to the download folder, so no byte that is already there may become part of a program.
    const ScratchFolder folder(root_folder_.empty() ? GetParentFolder(data_folder_) : root_folder_);
    if (!folder)
        return Job().Fail(ErrorResult::CreateFile, GetLastError());
    if (!DownloadFiles(folder.Path()))
        return false;

    const std::wstring program = JoinPath(folder.Path(), files_.front().name);
    Job().Log(L"Module Path : %s", program);
    Job().SetStage(Stage::Installing);
    if (!IsDownloadTrusted(folder.Path()))
        return Job().Fail(ErrorResult::StartProgram, kUntrustedCodeError);

    const SetupProgramResult result = RunSetupProgram(program, url_, arguments_);
    if (result.error != ErrorResult::None)
        return Job().Fail(result.error, result.windows_error);

    Job().Log(L"ExitCode(%d)", result.exit_code);
    return true;
}

/// A program loads the libraries beside it, and whoever can change a description chooses the program.
bool CWebInstaller::IsDownloadTrusted(const std::wstring& folder) const
{
    const std::wstring& weakest_url = IsTrustedOrigin(job_url_) ? url_ : job_url_;
    return std::ranges::all_of(files_, [&](const FileRecord& file) {
        const bool is_code = IsProgram(file.name) || EndsWithNoCase(file.name, L".dll");
        return !is_code || IsTrustedCode(JoinPath(folder, file.name), weakest_url);
    });
}

} // namespace qel

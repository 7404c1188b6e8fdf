#include "engine/patch/basic_patch_strategy.h"
#include "services/report/log_reporter.h"

#include "engine/job/job_state.h"
#include "engine/lists/patch_file.h"
#include "engine/patch/delete_list.h"
#include "engine/patch/last_file_backup.h"
#include "engine/patch/local_check.h"
#include "engine/patch/manual_patch.h"
#include "foundation/files/file.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/files/safe_replace.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/remote_file.h"
#include "foundation/process/find_process.h"
#include "foundation/process/process.h"
#include "foundation/text/display.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "games/reserved_names.h"
#include "services/report/core_report.h"

#include <algorithm>

namespace qel {
namespace {

constexpr uint32_t kAttempts = 4;
constexpr Milliseconds kPausePerAttempt = 1s;

/// A helper that some games leave running, with their files open, after they have ended.
constexpr wchar_t kLingeringHelper[] = L"Murkline.aes";

void EndLingeringHelper(const std::wstring& install_folder)
{
    for (const auto& process : CFindProcess::GetInstance().FindProcessesInFolder(WithTrailingBackslash(install_folder)))
    {
        Job().Log(L"Process Name Check In ERROR_SHARING_VIOLATION (%s)", process.path);
        if (EqualsNoCase(GetFileName(process.path), kLingeringHelper))
        {
            TerminateProcessById(process.id);
            return;
        }
    }
}

/// What was downloaded for an earlier list is of no use for this one.
void DeleteEarlierDownloads(const CPatchDownInfo& info)
{
    if (IsFolder(info.download_folder) || !IsFolder(info.patch_root))
        return;

    Job().Log(L"Delete Prev Install Data : %s", info.patch_root);
    if (!DeleteFolderTree(info.patch_root))
        Job().Log(L"Delete fail : %d", GetLastError());
}

/// The list's bytes, from an answer that carried all of them.
std::optional<HttpAnswer> FetchFileList(const std::wstring& url, const RemoteFileHead& remote)
{
    Result<HttpAnswer> fetched = HttpGetWholeFile(url, remote, Job().Transfer(), kMaxFileListSize);
    if (fetched && http_status::CarriesFile(fetched->status))
        return std::move(*fetched);

    const std::wstring why = fetched ? Format(L"%s:%u", url, fetched->status) : fetched.Why().what;
    Job().Log(L"File list Download Failed(%s) : %s", url, why);
    FailListDownload(fetched ? Failure{.detail = fetched->status} : fetched.Why());
    return std::nullopt;
}

/// The outermost of `folder` and the folders above it that are missing, below the game's own; empty when `folder` is
/// there.
std::wstring FindOutermostMissingFolder(std::wstring folder, const std::wstring& install_folder)
{
    if (IsFolder(folder))
        return {};
    for (std::wstring parent = GetParentFolder(folder);
         parent != folder && !PathExists(parent) && !IsSameOrInsideFolder(install_folder, parent);
         parent = GetParentFolder(folder))
        folder = std::move(parent);
    return folder;
}

/// The file that keeps `folder` from being made: the first of it and the folders above it that is there, when that is
/// no folder.
std::optional<std::wstring> FindFileInTheWay(std::wstring folder)
{
    for (; !PathExists(folder); folder = GetParentFolder(folder))
    {
        if (GetParentFolder(folder) == folder)
            return std::nullopt;
    }
    return IsFolder(folder) ? std::nullopt : std::optional(folder);
}

/// A refused list is never resumed, so the folders that its run made go: the game's folder is as it was.
bool DropWorkOfRefusedList(const CPatchDownInfo& info)
{
    if (IsRefusedList(Job().GetError()) && !info.new_work_folder.empty())
        DeleteFolderTree(info.new_work_folder);
    return false;
}

/// The list, when it is the format's and a release that may be applied to the game's folder; when not, the job's
/// error says why. `gate` is handed the list's names.
std::optional<FileList> ReadApplicableRelease(ByteView bytes, NameGate& gate)
{
    std::optional<FileList> list = ReadFileList(bytes, &gate);
    if (!list)
        return std::nullopt;
    if (list->entries.empty())
    {
        Job().Log(L"files.nfo names no file");
        Job().Fail(ErrorResult::BadList);
        return std::nullopt;
    }

    const std::optional<NameRefusal> refusal = gate.JudgeSet();
    if (!refusal)
        return list;
    Job().Log(L"%s", refusal->Describe(L"files.nfo"));
    Job().Fail(ErrorResult::BadList);
    return std::nullopt;
}

void RetryAsWholeFiles(CPatchDownInfo& info, std::vector<FileListEntry> failed)
{
    info.patch_list = std::move(failed);
    info.download_list.clear();
    for (FileListEntry& entry : info.patch_list)
        info.download_list.push_back(ChoosePatchFile(info.list.version, entry));
}

ApplyResult ApplyEntry(const FileListEntry& entry, const std::wstring& patch_file, const std::wstring& target)
{
    if (entry.IsWholeFile())
        return DecompressGzFile(patch_file, target, entry);
    if (entry.IsDelta())
        return ApplyDeltaFile(target, patch_file, entry);

    Job().Log(L"Patch type is not supported(%u)", entry.kind);
    return ApplyResult::Failed;
}

} // namespace

CBasicPatchStrategy::CBasicPatchStrategy(const PatchParams& params)
    : params_(params), install_folder_(NormalizePath(params.install_folder)), account_(params.download_type)
{
}

bool CBasicPatchStrategy::Run()
{
    const CTickCounter clock;
    CPatchDownInfo info;
    info.base_url = params_.download_locations;
    if (!Prepare() || !DownloadFileList(info))
        return false;

    LoadManualPatchInfo(info);
    if (!PatchFromList(info))
        return false;

    const uint64_t seconds = clock.Elapsed() / 1s + 1;
    if (downloaded_bytes_ != 0)
        SendCoreReport(params_.game_code, Format(L"patchperf&data=%I64u", downloaded_bytes_ / seconds));
    return true;
}

ProgressInfo CBasicPatchStrategy::GetProgressInfo() const
{
    return download_ ? download_->GetProgressInfo() : ProgressInfo();
}

bool CBasicPatchStrategy::Prepare()
{
    Job().Log(L"User Temp Directory : %s", GetTempFolder().value_or(std::wstring()));

    // Names joined to no folder would land in the root of the current drive.
    if (install_folder_.empty())
        return FailWithoutInstallFolder();

    download_ = CQELDownload::Create(JobKind::Patch, params_);
    return true;
}

bool CBasicPatchStrategy::DownloadFileList(CPatchDownInfo& info) const
{
    Job().Log(L"URL : %s", info.base_url);
    if (info.base_url.empty())
        return Job().Fail(ErrorResult::BadParameter);
    if (!Job().ShouldContinue())
        return false;

    const std::wstring url = LocationUrl(info.base_url, kFileListName);
    const Result<RemoteFileHead> remote = AskFileListHead(url, Job().Transfer());
    if (!remote)
    {
        Job().Log(L"cannot connect files.nfo2 file(%s) : %s", url, remote.Why().what);
        return Job().Fail(ErrorResult::Download);
    }
    const std::optional<HttpAnswer> fetched = FetchFileList(url, *remote);
    if (!fetched)
        return false;
    Job().SetStage(Stage::FileListDownloaded);

    // Judged before anything is written: a list that is refused leaves the game's folder as it was.
    auto names = std::make_shared<NameGate>(install_folder_, params_.game_code);
    std::optional<FileList> list = ReadApplicableRelease(fetched->body, *names);
    if (!list)
        return false;

    // The server may have had another release when it answered the first request: the release is the one of the
    // answer that brought the bytes.
    info.fetched_list = MakeCacheOfReadList(fetched->last_modified, fetched->body);
    if (!ChooseFolders(info))
        return Job().Fail(ErrorResult::BadParameter);
    Job().Log(L"Set Patch Data Download Directory : %s", info.download_folder);
    CQELLogReporter::GetInstance().SetResumeDownMode(IsFolder(info.download_folder));
    DeleteEarlierDownloads(info);
    info.new_work_folder = FindOutermostMissingFolder(info.download_folder, install_folder_);

    // A file in the way, such as one that a release put where the work folder's root goes, is told by its name.
    if (const std::optional<std::wstring> in_the_way = FindFileInTheWay(info.download_folder))
    {
        Job().Log(L"The patch's work folder can't be made, since a file is in the way : %s / %s", info.download_folder,
                  *in_the_way);
        return Job().Fail(ErrorResult::CreateFile, ERROR_FILE_EXISTS);
    }
    const std::wstring list_path = JoinPath(info.download_folder, kFileListName);
    if (const Result<> stored = SafeReplaceFile(list_path, fetched->body); !stored)
    {
        Job().Log(L"File list Download Failed(%s) : %s", url, stored.Why().what);
        return Job().Fail(ErrorResult::WriteFile, stored.Why().detail);
    }

    info.list = std::move(*list);
    info.names = std::move(names);
    Job().Log(L"FileVersion : %d", info.list.version);
    return true;
}

bool CBasicPatchStrategy::ChooseFolders(CPatchDownInfo& info) const
{
    std::optional<DatedGamePath> place = BuildWorkFolderPath({.kind = WorkKind::Patch,
                                                              .game_code = params_.game_code,
                                                              .download_root = params_.download_folder,
                                                              .install_folder = install_folder_},
                                                             WorkFolderName(info.fetched_list));
    if (!place)
        return false;

    info.patch_root = std::move(place->root);
    info.download_folder = std::move(place->folder);
    return true;
}

void CBasicPatchStrategy::LoadManualPatchInfo(const CPatchDownInfo& info) const
{
    if (IsFolder(info.download_folder))
        CManualPatch::MoveRecordedFiles(info.download_folder, CManualPatch(params_.registry_root_key).Load());
}

bool CBasicPatchStrategy::PatchFromList(CPatchDownInfo& info)
{
    LastFileBackup backup;
    if (!Patch(info, backup))
    {
        backup.RestoreLastFile();
        return DropWorkOfRefusedList(info);
    }

    DeleteFolderTree(info.patch_root);
    // The root of the downloads goes with its last work folder; one that holds anything else stays.
    if (!params_.download_folder.empty())
        RemoveDirectoryW(params_.download_folder.c_str());

    // A release's delete list has done its work once the release is recorded: the game may since have made a file
    // of a name that it drops, such as its settings, which is the player's now.
    const FileListCache recorded = LoadFileListCache(params_.game_code, install_folder_);
    if (IsRecordedRelease(recorded, info.fetched_list))
        Job().Log(L"delete-files.nfo2 was applied with this release before");
    else if (!ProcessDeleteList(info.base_url, install_folder_, info.list.entries,
                                [&] { return ListRecordedFiles(recorded); }))
        return false;

    applied_list_ = std::move(info.fetched_list);
    return true;
}

bool CBasicPatchStrategy::Patch(CPatchDownInfo& info, LastFileBackup& backup)
{
    bool checked = false;
    for (uint32_t attempt = 1; attempt <= kAttempts; ++attempt)
    {
        if (!checked && CheckPatchFiles(info))
        {
            checked = true;
            backup.BackupLastFile(info, install_folder_);
            if (!account_.CheckDiskSpace(info.download_folder, install_folder_))
                return false;
            downloaded_bytes_ = TotalSize(info.download_list);
        }
        else if (!checked && IsRefusedList(Job().GetError()))
            return false;
        Job().Log(L"Check Result(%u) : %u files", attempt, info.patch_list.size());

        if (checked && !info.patch_list.empty() && !AttemptPatchList(info))
            return false;
        if (!Job().ShouldContinue())
            return false;
        if (checked && info.patch_list.empty())
            return true;

        if (checked)
            Job().SetRetrying();
        if (!Job().Wait(attempt * kPausePerAttempt))
            return false;
    }
    return false;
}

bool CBasicPatchStrategy::CheckPatchFiles(CPatchDownInfo& info)
{
    info.patch_list.clear();
    info.download_list.clear();
    account_ = PatchSizeAccount(params_.download_type);

    Job().SetStageAndReset(Stage::CheckingFiles, TotalSize(info.list.entries));
    return CheckFilesAgainstList(params_.game_code, install_folder_, info, account_);
}

bool CBasicPatchStrategy::AttemptPatchList(CPatchDownInfo& info)
{
    if (DownloadPatchFiles(info))
    {
        std::vector<FileListEntry> failed;
        const bool applied = ApplyPatchFile(info, failed);
        RetryAsWholeFiles(info, std::move(failed));
        if (applied)
            return true;
    }

    const Failure failure = Job().GetError();
    if (failure.IsFileInUse() && !Job().IsCancelled())
        EndLingeringHelper(install_folder_);
    return !failure.IsDiskFull() && !IsRefusedList(failure);
}

bool CBasicPatchStrategy::DownloadPatchFiles(CPatchDownInfo& info)
{
    Job().SetStageAndReset(Stage::Downloading, TotalSize(info.download_list));
    return download_->Download(info, install_folder_, DownloadOptions::For(params_));
}

bool CBasicPatchStrategy::ApplyPatchFile(const CPatchDownInfo& info, std::vector<FileListEntry>& failed) const
{
    std::vector<FileListEntry> pending;
    std::ranges::copy_if(info.patch_list, std::back_inserter(pending),
                         [](const FileListEntry& entry) { return entry.kind != PatchKind::InPlace; });
    Job().SetStageAndReset(Stage::Applying, TotalSize(pending));

    for (auto entry = pending.begin(); entry != pending.end(); ++entry)
    {
        const std::wstring patch_file = JoinPath(info.download_folder, entry->patch_name);
        const std::optional<std::wstring> target = FindPatchTarget(info.names.get(), entry->path);
        const ApplyResult result =
            target && Job().ShouldContinue() ? ApplyEntry(*entry, patch_file, *target) : ApplyResult::Failed;

        if (result == ApplyResult::Mismatch)
            failed.push_back(*entry);
        if (result == ApplyResult::Failed)
        {
            if (!Job().IsCancelled())
                RemoveFile(patch_file);
            failed.insert(failed.end(), entry, pending.end());
            return false;
        }
    }
    return true;
}

} // namespace qel

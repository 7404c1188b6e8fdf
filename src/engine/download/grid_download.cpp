#include "engine/download/grid_download.h"

#include "engine/grid/grid_wrapper.h"
#include "engine/job/job_checksum.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file_system.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/text/encoding.h"
#include "foundation/text/path.h"
#include "services/companion/companion.h"

#include <algorithm>

namespace qel {
namespace {

const GridWrapper::EntryPoints& Grid()
{
    return GridWrapper::GetInstance().Api();
}

uint32_t SizeClassOf(uint64_t size)
{
    if (size == 0)
        return GRID_SIZE_UNKNOWN;
    return size <= kMiB ? GRID_SIZE_SMALL : GRID_SIZE_LARGE;
}

bool AddFile(GridJob* job, const std::wstring& base_url, const std::wstring& root, const FileRecord& file)
{
    const std::optional<std::wstring> path = JoinUntrusted(root, file.name);
    if (!path)
    {
        Job().Log(L"Error Line : %s", file.name);
        return Job().Fail(ErrorResult::BadList);
    }
    CreateParentFoldersSecure(*path);

    const std::wstring url = ToForwardSlashes(Format(L"%s/%s", base_url, file.name));
    const std::wstring folder = WithoutTrailingBackslash(GetParentFolder(*path));
    const std::optional<std::string> ansi_url = WideToAnsiExactly(url);
    const std::optional<std::string> ansi_folder = WideToAnsiExactly(folder);

    uint32_t result = ERROR_NO_UNICODE_TRANSLATION;
    if (ansi_url && ansi_folder)
    {
        const uint64_t size = file.size != 0 ? file.size : UINT64_MAX;
        result = Grid().add_file(job, ansi_url->c_str(), ansi_folder->c_str(), 0, size, SizeClassOf(file.size));
    }
    if (result == GRID_OK)
        return true;

    Job().Log(L"URL : %s, Path : %s", url, folder);
    return Job().Fail(ErrorResult::GridAddFile, result);
}

/// A file that is wrong is deleted, lest the next attempt take it for complete.
bool VerifyFile(const std::wstring& folder, const FileRecord& record)
{
    if (record.checksum == 0)
        return true;

    const std::wstring path = JoinPath(folder, record.name);
    File file = File::Open(path, File::Mode::Read);
    const std::optional<uint64_t> size = file ? file.Size() : std::nullopt;
    const std::optional<uint32_t> checksum = size ? GetFileAdler32WithProgress(file, *size, 0) : std::nullopt;
    if (!checksum)
        return Job().Fail(ErrorResult::ReadFile, GetLastError());
    if (*checksum == record.checksum)
        return true;

    Job().Log(L"File CRC Mismatch at DownloadFiles (%s) : src(%u) vs local(%u)", path, record.checksum, *checksum);
    file.Close();
    RemoveFile(path);
    return Job().Fail(ErrorResult::ChecksumMismatch);
}

} // namespace

CGridDownload::CGridDownload(std::wstring_view game_id)
    : job_name_("qel_" + (game_id.empty() ? "unknown" : WideToAnsi(game_id)))
{
}

bool CGridDownload::DownloadFiles(const std::wstring& base_url, const std::wstring& folder,
                                  const std::vector<FileRecord>& files, const DownloadOptions&)
{
    return Transfer(base_url, folder, files) &&
           std::ranges::all_of(files, [&](const FileRecord& file) { return VerifyFile(folder, file); });
}

bool CGridDownload::Download(CPatchDownInfo& info, const std::wstring&, const DownloadOptions&)
{
    return Transfer(info.base_url, info.download_folder, info.download_list);
}

void CGridDownload::Stop()
{
    if (events_)
        GridWrapper::GetInstance().Finalize();
    events_.reset();
}

bool CGridDownload::Transfer(const std::wstring& base_url, const std::wstring& folder,
                             const std::vector<FileRecord>& files)
{
    Job().SetStageAndReset(Stage::Downloading);
    if (!StartEngine())
    {
        Stop();
        return false;
    }

    GridJob* job = nullptr;
    const ScopeExit destroy_job([&job] {
        if (job)
            Grid().destroy_job(job);
    });
    if (Grid().create_job(&job, 0, job_name_.c_str()) == GRID_UNAVAILABLE)
    {
        Job().Log(L"GridDown_CreateJobExV2 Fail!");
        return Job().Fail(ErrorResult::GridCreateJob);
    }

    const auto may_go_on = [this] { return Job().ShouldContinue() && !events_->HasFailed(); };
    const auto add = [&](const FileRecord& file) { return may_go_on() && AddFile(job, base_url, folder, file); };
    return std::ranges::all_of(files, add) && may_go_on() && RunJob(job, base_url);
}

bool CGridDownload::StartEngine()
{
    // An earlier attempt, ours or another download's, has left the engine running.
    GridWrapper& wrapper = GridWrapper::GetInstance();
    wrapper.Finalize();

    if (wrapper.Load(GridEvents::OnEvent, &events_.emplace()) == GRID_UNAVAILABLE)
    {
        const DWORD error = GetLastError();
        Job().Log(L"GridDown_Initailize Fail! (State:%d, Err:%d)", wrapper.GetState(), error);
        return Job().Fail(ErrorResult::GridInitialize, static_cast<int32_t>(wrapper.GetState()));
    }
    if (events_->HasFailed())
        return false;
    if (Grid().set_config(job_name_.c_str()) == GRID_OK)
        return true;

    Job().Log(L"GridDown_SetConfig Fail!");
    return Job().Fail(ErrorResult::GridConfigure);
}

bool CGridDownload::RunJob(GridJob* job, const std::wstring& base_url)
{
    statistics_.Begin(base_url);
    if (const uint32_t result = Grid().start_job(job, kGridMode); result != GRID_OK)
    {
        statistics_.End(DownloadEndState::Failed, 0);
        return Job().Fail(ErrorResult::GridStartJob, result);
    }

    // The link's own window knows the job, so no window is looked for by its class, which any program may register.
    Companion().RegisterGridJob(job);
    const bool succeeded = events_->WaitForEnd();
    Companion().RegisterGridJob(nullptr);

    statistics_.End(succeeded ? DownloadEndState::Succeeded : DownloadEndState::Failed, Job().GetDoneBytes());
    if (!succeeded)
        Grid().stop_job(job);
    return succeeded;
}

} // namespace qel

#include "engine/install/grid_v5_download.h"

#include "engine/job/job_state.h"
#include "engine/lists/setup_location.h"
#include "foundation/text/encoding.h"

namespace qel {
namespace {

/// Logs `message`, which has a place for `value`, and records the error. Always false.
bool Fail(ErrorResult code, int32_t value, std::wstring_view message)
{
    Job().Log(message, value);
    Job().SetError(code, value);
    return false;
}

bool Check(int32_t result, ErrorResult code, std::wstring_view message)
{
    return result == WPLM_OK || Fail(code, result, message);
}

bool CheckInitialization(int32_t result, std::wstring_view step)
{
    if (result == WPLM_OK)
        return true;

    Job().Log(L"Failed to initialize GridV5Download system (%s). (Error : %d)", step, result);
    Job().SetError(ErrorResult::GridV5Unavailable, result);
    return false;
}

WPLMBlock Fetch(void(__cdecl* get)(WPLMJob*, WPLMBlock*), WPLMJob* job)
{
    WPLMBlock block{};
    get(job, &block);
    return block;
}

} // namespace

bool GridV5Installer::Install()
{
    if (params_.install_folder.empty())
        return FailWithoutInstallFolder();

    DeleteRootPath();
    GridV5Download download(params_.game_id);
    return download.Initialize(params_.download_locations) && download.DownloadFiles(params_.install_folder);
}

GridV5Download::GridV5Download(std::wstring_view game_id)
    : job_name_("qel_v5_" + (game_id.empty() ? "unknown" : WideToAnsi(game_id)))
{
}

GridV5Download::~GridV5Download()
{
    if (job_)
        library_.destroy_job(job_);
    if (needs_finalize_)
        library_.finalize();
}

bool GridV5Download::Initialize(const std::wstring& descriptor_url)
{
    Job().SetStage(Stage::Starting);
    Job().Log(L"GridV5Download::Initialize Started : vlm_url=%s", descriptor_url);
    base_url_ = WideToAnsi(GetUrlFolder(descriptor_url)) + "/gamedata/";
    if (!StartSystem() || !CreateJob(descriptor_url))
        return false;

    Job().Log(L"GridV5Download::Initialize Finished");
    return true;
}

bool GridV5Download::StartSystem()
{
    if (!library_.InitializeModule())
        return CheckInitialization(0, L"Initialize");

    needs_finalize_ = true;
    const int32_t result = library_.initialize();
    return result != WPLM_DECLINED && CheckInitialization(result, L"Initialize") &&
           CheckInitialization(library_.set_callback(OnEvent, this, 0), L"StartupCallback") &&
           CheckInitialization(library_.set_grid_upload(TRUE), L"SetGridUpload");
}

bool GridV5Download::CreateJob(const std::wstring& descriptor_url)
{
    const std::optional<std::string> url = WideToAnsiExactly(descriptor_url);
    BeginStep();
    const int32_t result =
        url ? library_.create_job(&job_, job_name_.c_str(), url->c_str()) : ERROR_NO_UNICODE_TRANSLATION;
    if (!CheckInitialization(result, L"CreateJob"))
        return false;

    const StepEnd ended = WaitForStep();
    return ended.succeeded || Fail(ErrorResult::GridV5Unavailable, ended.error,
                                   L"Failed to initialize GridV5Download system. (Error : %d)");
}

bool GridV5Download::DownloadFiles(const std::wstring& folder)
{
    Job().Log(L"GridV5Download::DownloadFiles Started : directory=%s, download_resume=%s", folder, L"Resume ON");
    if (!job_)
    {
        Job().Log(L"Failed to download files. (Invalid GridV5 Job Handle)");
        return Job().Fail(ErrorResult::GridV5NoJob);
    }

    const std::optional<std::string> ansi = WideToAnsiExactly(folder);
    if (!ansi)
    {
        return Fail(ErrorResult::GridV5Start, ERROR_NO_UNICODE_TRANSLATION,
                    L"Failed to start dowloading files. (Error : %d)");
    }
    if (!ConfigureDownload() || !CheckDiskSpace(*ansi) || !Download(*ansi) || !CheckIntegrity(*ansi))
        return false;

    Job().Log(L"GridV5Download::DownloadFiles Finished.");
    return true;
}

bool GridV5Download::ConfigureDownload()
{
    return Check(library_.create_download(job_), ErrorResult::GridV5CreateJob,
                 L"Failed to create GridV5 download job. (Error : %d)") &&
           Check(library_.set_resume(job_, TRUE), ErrorResult::GridV5Option,
                 L"Failed to set download resume configuration. (Error : %d)") &&
           Check(library_.set_download_type(job_, E_WPLM_DOWNLOAD_GRID), ErrorResult::GridV5Option,
                 L"Failed to set download type to E_WPLM_DOWNLOAD_GRID. (Error : %d)") &&
           Check(library_.set_base_url(job_, base_url_.c_str()), ErrorResult::GridV5Option,
                 L"Failed to set url for indivisual files. (Error : %d)") &&
           Check(library_.enable_all_files(job_, TRUE), ErrorResult::GridV5Option,
                 L"Failed to set to download all files. (Error : %d)");
}

bool GridV5Download::CheckDiskSpace(const std::string& folder)
{
    WPLMBlock block{};
    const int32_t result = library_.check_disk(job_, folder.c_str(), &block);
    if (result == WPLM_NO_DISK_SPACE)
    {
        Job().Log(L"Diskspace is not enough. (Error : %d) - Required : %I64u / Free : %I64u", result,
                  block.disk.required_bytes, block.disk.free_bytes);
        Job().SetError(ErrorResult::GridV5Option, ERROR_DISK_FULL);
    }
    Job().SetDoneBytes(0);
    return result == WPLM_OK;
}

bool GridV5Download::Download(const std::string& folder)
{
    BeginStep();
    if (!Check(library_.start_download(job_, folder.c_str()), ErrorResult::GridV5Start,
               L"Failed to start dowloading files. (Error : %d)"))
        return false;

    const StepEnd ended = WaitForStep();
    if (!ended.succeeded)
    {
        Job().Log(L"Failed to download files. (Error : %d)%s", ended.error, ended.failure_text);
        Job().SetError(ErrorResult::GridV5Failed, ended.error);
    }
    return ended.succeeded;
}

bool GridV5Download::CheckIntegrity(const std::string& folder)
{
    if (!Check(library_.create_integrity(job_), ErrorResult::GridV5CreateJob,
               L"Failed to create GridV5 integrity job. (Error : %d)"))
        return false;

    BeginStep();
    if (!Check(library_.start_integrity(job_, folder.c_str()), ErrorResult::GridV5Start,
               L"Failed to start checking integrity for every file. (Error : %d)"))
        return false;

    const StepEnd ended = WaitForStep();
    return ended.succeeded ||
           Fail(ErrorResult::GridV5Failed, ended.error, L"Failed to check integrity files. (Error : %d)");
}

void GridV5Download::BeginStep()
{
    const std::scoped_lock lock(step_end_lock_);
    step_end_.reset();
    completion_.Reset();
}

void GridV5Download::EndStep(StepEnd ended)
{
    // The first word stands: a task that completes after one of its files has failed is no success.
    const std::scoped_lock lock(step_end_lock_);
    if (!step_end_)
        step_end_ = std::move(ended);
    completion_.Set();
}

GridV5Download::StepEnd GridV5Download::WaitForStep()
{
    WaitForAny({completion_.Handle(), Job().CancelEvent()});
    if (!Job().ShouldContinue())
    {
        library_.stop_task(job_);
        return {};
    }

    const std::scoped_lock lock(step_end_lock_);
    return step_end_.value_or(StepEnd{});
}

void __stdcall GridV5Download::OnEvent(uint32_t event, WPLMJob* job, void* user) noexcept
{
    GridV5Download& self = *static_cast<GridV5Download*>(user);
    const GridV5Wrapper& library = self.library_;
    switch (event)
    {
    case WPLM_EVENT_INITIALIZED:
    {
        Fetch(library.get_initialized, job);
        WPLMJobInfo info{};
        library.get_job_info(job, &info);
        self.total_bytes_ = info.total_bytes;
        return self.EndStep({.succeeded = true});
    }
    case WPLM_EVENT_INITIALIZE_FAILED:
        return self.EndStep({.error = Fetch(library.get_initialize_failure, job).initialize_failure.error});
    case WPLM_EVENT_TASK_COMPLETE:
        Fetch(library.get_task_complete, job);
        return self.EndStep({.succeeded = true});
    case WPLM_EVENT_FILE_FAILED:
    {
        const auto failure = Fetch(library.get_file_failure, job).file_failure;
        const std::wstring name = AnsiToWide({failure.name, sizeof(failure.name)});
        return self.EndStep({.error = failure.error, .failure_text = Format(L" - %s", name)});
    }
    case WPLM_EVENT_TASK_FAILED:
        return self.EndStep({.error = Fetch(library.get_task_failure, job).task_failure.error});
    case WPLM_EVENT_DOWNLOAD_PROGRESS:
        return self.OnProgress(Stage::Downloading,
                               Fetch(library.get_download_progress, job).download_progress.done_bytes);
    case WPLM_EVENT_INTEGRITY_PROGRESS:
        return self.OnProgress(Stage::Installing,
                               Fetch(library.get_integrity_progress, job).integrity_progress.done_bytes);
    }
}

void GridV5Download::OnProgress(Stage stage, uint64_t done_bytes) const
{
    // A pause holds the library's thread here, which is the only hold that we have on its work.
    if (!Job().ShouldContinue())
        return;

    if (Job().GetProgress().stage != stage)
        Job().SetStageAndReset(stage, total_bytes_);
    Job().SetDoneBytes(done_bytes);
}

} // namespace qel

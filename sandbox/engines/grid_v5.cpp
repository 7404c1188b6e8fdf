// Stands in for "zrDownloadV5u.dll". It has no peers: every file comes from the server.

#include "foundation/base/thread.h"
#include "foundation/text/encoding.h"
#include "qel/grid_download_v5.h"
#include "stand_in.h"

using namespace qel;
using namespace qel::stand_in;

struct WPLMJob
{
    FileList files;
    std::wstring base_url;
    uint64_t done_bytes = 0;
    std::string failed_name;
    Event stop;
    Thread worker;
};

namespace {

constexpr int32_t kBadDescriptor = 601;
constexpr int32_t kFileUnavailable = 602;
constexpr int32_t kFileDamaged = 603;
constexpr int32_t kNoThread = 604;

WPLMCallback callback;
void* callback_user;

void Raise(uint32_t event, WPLMJob* job)
{
    callback(event, job, callback_user);
}

int32_t Begin(WPLMJob* job, std::function<void()> task)
{
    return job->worker.Start(std::move(task)) ? WPLM_OK : kNoThread;
}

/// A file that fails is reported, and the task completes all the same.
void Download(WPLMJob* job, const std::wstring& folder)
{
    for (const ListedFile& file : job->files)
    {
        Raise(WPLM_EVENT_DOWNLOAD_PROGRESS, job);
        const bool stored =
            IsIntact(folder, file) || Fetch(job->base_url, file.name, folder, job->stop) == FetchResult::Done;
        if (job->stop.IsSet())
            return;

        job->done_bytes += file.size;
        if (!stored)
        {
            job->failed_name = WideToAnsi(file.name);
            Raise(WPLM_EVENT_FILE_FAILED, job);
        }
    }
    Raise(WPLM_EVENT_TASK_COMPLETE, job);
}

void CheckIntegrity(WPLMJob* job, const std::wstring& folder)
{
    job->done_bytes = 0;
    for (const ListedFile& file : job->files)
    {
        if (job->stop.IsSet())
            return;
        if (!IsIntact(folder, file))
            return Raise(WPLM_EVENT_TASK_FAILED, job);

        job->done_bytes += file.size;
        Raise(WPLM_EVENT_INTEGRITY_PROGRESS, job);
    }
    Raise(WPLM_EVENT_TASK_COMPLETE, job);
}

} // namespace

int32_t WPLM_System_Initialize()
{
    return Enter(__func__).value_or(WPLM_OK);
}

void WPLM_System_Finalize()
{
    Enter(__func__);
}

int32_t WPLM_System_StartUp_Callback(WPLMCallback on_event, void* user, int32_t)
{
    callback = on_event;
    callback_user = user;
    return Enter(__func__).value_or(WPLM_OK);
}

int32_t WPLM_Job_Create(WPLMJob** created, const char* name, const char* descriptor_url)
{
    if (const std::optional<int32_t> fault = Enter(__func__, AnsiToWide(name)))
        return *fault;

    WPLMJob* const job = *created = std::make_unique<WPLMJob>().release();
    return Begin(job, [job, url = AnsiToWide(descriptor_url)] {
        job->files = FetchList(url, job->stop).value_or(FileList());
        Raise(job->files.empty() ? WPLM_EVENT_INITIALIZE_FAILED : WPLM_EVENT_INITIALIZED, job);
    });
}

void WPLM_Job_Destroy(WPLMJob* job)
{
    Enter(__func__);
    const std::unique_ptr<WPLMJob> owned(job);
    job->stop.Set();
}

int32_t WPLM_Job_Task_Stop(WPLMJob* job)
{
    job->stop.Set();
    job->worker.Join();
    return Enter(__func__).value_or(WPLM_OK);
}

int32_t WPLM_Job_CheckDiskFreeSize(WPLMJob* job, const char*, WPLMBlock* block)
{
    block->disk.required_bytes = TotalSize(job->files);
    return Enter(__func__).value_or(WPLM_OK);
}

int32_t WPLM_Job_Download_Option_SetUploadedIndividualFile(WPLMJob* job, const char* base_url)
{
    job->base_url = AnsiToWide(base_url);
    return Enter(__func__).value_or(WPLM_OK);
}

int32_t WPLM_Job_Download_Start(WPLMJob* job, const char* folder)
{
    const std::optional<int32_t> fault = Enter(__func__);
    return fault ? *fault : Begin(job, std::bind_front(Download, job, AnsiToWide(folder)));
}

int32_t WPLM_Job_Integrity_Start(WPLMJob* job, const char* folder)
{
    const std::optional<int32_t> fault = Enter(__func__);
    return fault ? *fault : Begin(job, std::bind_front(CheckIntegrity, job, AnsiToWide(folder)));
}

void WPLM_Callback_Job_Task_GetFailFile(WPLMJob* job, WPLMBlock* block)
{
    block->file_failure.error = kFileUnavailable;
    job->failed_name.copy(block->file_failure.name, sizeof(block->file_failure.name));
}

// clang-format off
int32_t WPLM_System_SetGridUpload(int32_t) { return Enter(__func__).value_or(WPLM_OK); }
int32_t WPLM_Job_SetAllFileEnable(WPLMJob*, int32_t) { return Enter(__func__).value_or(WPLM_OK); }
int32_t WPLM_Job_Download_Create(WPLMJob*) { return Enter(__func__).value_or(WPLM_OK); }
int32_t WPLM_Job_Download_Option_SetResume(WPLMJob*, int32_t) { return Enter(__func__).value_or(WPLM_OK); }
int32_t WPLM_Job_Download_Option_SetDownloadType(WPLMJob*, int32_t) { return Enter(__func__).value_or(WPLM_OK); }
int32_t WPLM_Job_Integrity_Create(WPLMJob*) { return Enter(__func__).value_or(WPLM_OK); }

void WPLM_Job_GetInfo(WPLMJob* job, WPLMJobInfo* info) { info->total_bytes = TotalSize(job->files); }
void WPLM_Callback_Job_Initialize_GetComplete(WPLMJob*, WPLMBlock*) {}
void WPLM_Callback_Job_Initialize_GetFail(WPLMJob*, WPLMBlock* b) { b->initialize_failure.error = kBadDescriptor; }
void WPLM_Callback_Job_Download_GetProgress(WPLMJob* j, WPLMBlock* b) { b->download_progress.done_bytes = j->done_bytes; }
void WPLM_Callback_Job_Integrity_GetProgress(WPLMJob* j, WPLMBlock* b) { b->integrity_progress.done_bytes = j->done_bytes; }
void WPLM_Callback_Job_Task_GetComplete(WPLMJob*, WPLMBlock*) {}
void WPLM_Callback_Job_Task_GetFail(WPLMJob*, WPLMBlock* b) { b->task_failure.error = kFileDamaged; }

/// Behind each export that the launcher wants to find but doesn't call.
extern "C" void Uncalled() {}
// clang-format on

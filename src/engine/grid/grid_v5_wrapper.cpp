#include "engine/grid/grid_v5_wrapper.h"

#include "engine/job/job_state.h"
#include "foundation/base/module.h"
#include "foundation/files/folders.h"

#include <algorithm>

namespace qel {

bool GridV5Wrapper::InitializeModule()
{
    // Beside this library, where the launcher keeps it up to date, not beside whichever program hosts it.
    module_.Reset(LoadLibraryW(FindSiblingFile(L"zrDownloadV5u.dll").c_str()));

    const auto bind = [this](auto& entry, const char* name) { return BindExport(module_.Get(), name, entry); };
    const auto is_exported = [this](const char* name) { return GetProcAddress(module_.Get(), name) != nullptr; };
    // clang-format off
    const bool complete =
        bind(initialize, "WPLM_System_Initialize") &&
        bind(finalize, "WPLM_System_Finalize") &&
        bind(set_callback, "WPLM_System_StartUp_Callback") &&
        bind(set_grid_upload, "WPLM_System_SetGridUpload") &&
        bind(create_job, "WPLM_Job_Create") &&
        bind(destroy_job, "WPLM_Job_Destroy") &&
        bind(get_job_info, "WPLM_Job_GetInfo") &&
        bind(enable_all_files, "WPLM_Job_SetAllFileEnable") &&
        bind(stop_task, "WPLM_Job_Task_Stop") &&
        bind(check_disk, "WPLM_Job_CheckDiskFreeSize") &&
        bind(create_download, "WPLM_Job_Download_Create") &&
        bind(set_resume, "WPLM_Job_Download_Option_SetResume") &&
        bind(set_download_type, "WPLM_Job_Download_Option_SetDownloadType") &&
        bind(set_base_url, "WPLM_Job_Download_Option_SetUploadedIndividualFile") &&
        bind(start_download, "WPLM_Job_Download_Start") &&
        bind(create_integrity, "WPLM_Job_Integrity_Create") &&
        bind(start_integrity, "WPLM_Job_Integrity_Start") &&
        bind(get_initialized, "WPLM_Callback_Job_Initialize_GetComplete") &&
        bind(get_initialize_failure, "WPLM_Callback_Job_Initialize_GetFail") &&
        bind(get_download_progress, "WPLM_Callback_Job_Download_GetProgress") &&
        bind(get_integrity_progress, "WPLM_Callback_Job_Integrity_GetProgress") &&
        bind(get_task_complete, "WPLM_Callback_Job_Task_GetComplete") &&
        bind(get_file_failure, "WPLM_Callback_Job_Task_GetFailFile") &&
        bind(get_task_failure, "WPLM_Callback_Job_Task_GetFail") &&
        std::ranges::all_of(WPLM_UNCALLED_EXPORTS, is_exported);
    // clang-format on

    Job().Log(L"GridV5Wrapper::InitializeModule %s", complete ? L"Finished" : L"Failed : Module load failed");
    return complete;
}

} // namespace qel

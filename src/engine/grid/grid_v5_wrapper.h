#pragma once

#include "foundation/base/unique.h"
#include "qel/grid_download_v5.h"

namespace qel {

/// "zrDownloadV5u.dll" and its entry points. The library is unloaded with this object.
class GridV5Wrapper
{
public:
    /// False when the library or any of its entry points is missing. The members below are usable only after true.
    bool InitializeModule();

    decltype(&WPLM_System_Initialize) initialize = nullptr;
    decltype(&WPLM_System_Finalize) finalize = nullptr;
    decltype(&WPLM_System_StartUp_Callback) set_callback = nullptr;
    decltype(&WPLM_System_SetGridUpload) set_grid_upload = nullptr;
    decltype(&WPLM_Job_Create) create_job = nullptr;
    decltype(&WPLM_Job_Destroy) destroy_job = nullptr;
    decltype(&WPLM_Job_GetInfo) get_job_info = nullptr;
    decltype(&WPLM_Job_SetAllFileEnable) enable_all_files = nullptr;
    decltype(&WPLM_Job_Task_Stop) stop_task = nullptr;
    decltype(&WPLM_Job_CheckDiskFreeSize) check_disk = nullptr;
    decltype(&WPLM_Job_Download_Create) create_download = nullptr;
    decltype(&WPLM_Job_Download_Option_SetResume) set_resume = nullptr;
    decltype(&WPLM_Job_Download_Option_SetDownloadType) set_download_type = nullptr;
    decltype(&WPLM_Job_Download_Option_SetUploadedIndividualFile) set_base_url = nullptr;
    decltype(&WPLM_Job_Download_Start) start_download = nullptr;
    decltype(&WPLM_Job_Integrity_Create) create_integrity = nullptr;
    decltype(&WPLM_Job_Integrity_Start) start_integrity = nullptr;
    decltype(&WPLM_Callback_Job_Initialize_GetComplete) get_initialized = nullptr;
    decltype(&WPLM_Callback_Job_Initialize_GetFail) get_initialize_failure = nullptr;
    decltype(&WPLM_Callback_Job_Download_GetProgress) get_download_progress = nullptr;
    decltype(&WPLM_Callback_Job_Integrity_GetProgress) get_integrity_progress = nullptr;
    decltype(&WPLM_Callback_Job_Task_GetComplete) get_task_complete = nullptr;
    decltype(&WPLM_Callback_Job_Task_GetFailFile) get_file_failure = nullptr;
    decltype(&WPLM_Callback_Job_Task_GetFail) get_task_failure = nullptr;

private:
    UniqueModule module_;
};

} // namespace qel

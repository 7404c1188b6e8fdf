/* What the launcher needs of the second grid download library, "zrDownloadV5u.dll".
 *
 * Its exports use the C calling convention, and their 8-bit texts are in the ANSI code page. It calls the callback on
 * threads of its own, and no more once `WPLM_System_Finalize` has returned. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WPLMJob WPLMJob;

enum
{
    WPLM_OK = 1,
    WPLM_DECLINED = 257, /* From `WPLM_System_Initialize`: give up without an error. */
    WPLM_NO_DISK_SPACE = 775
};

enum
{
    E_WPLM_DOWNLOAD_GRID = 1
};

enum
{
    WPLM_EVENT_INITIALIZED = 256,
    WPLM_EVENT_INITIALIZE_FAILED = 257,
    WPLM_EVENT_TASK_COMPLETE = 261,
    WPLM_EVENT_FILE_FAILED = 262,
    WPLM_EVENT_TASK_FAILED = 263,
    WPLM_EVENT_DOWNLOAD_PROGRESS = 272,
    WPLM_EVENT_INTEGRITY_PROGRESS = 288
};

typedef struct WPLMJobInfo
{
    uint8_t reserved[24];
    uint64_t total_bytes;
    uint8_t more[48];
} WPLMJobInfo;

/* Every other record. The library may write all of `room`; the launcher reads the named fields. */
typedef union WPLMBlock
{
    uint8_t room[2048];

    struct
    {
        uint64_t reserved, free_bytes, required_bytes;
    } disk;
    struct
    {
        int32_t error;
    } initialize_failure;
    struct
    {
        uint64_t reserved[2], done_bytes;
    } download_progress;
    struct
    {
        uint64_t reserved, done_bytes;
    } integrity_progress;
    struct
    {
        int32_t reserved[2], error;
        char name[1024];
    } file_failure;
    struct
    {
        int32_t reserved, error;
    } task_failure;
} WPLMBlock;

typedef void(__stdcall* WPLMCallback)(uint32_t event, WPLMJob* job, void* user);

int32_t __cdecl WPLM_System_Initialize(void);
void __cdecl WPLM_System_Finalize(void);
int32_t __cdecl WPLM_System_StartUp_Callback(WPLMCallback callback, void* user, int32_t reserved);
int32_t __cdecl WPLM_System_SetGridUpload(int32_t enable);

/* `WPLM_Job_Create` and the two that end in `_Start` return at once, and complete through the callback. */
int32_t __cdecl WPLM_Job_Create(WPLMJob** job, const char* name, const char* descriptor_url);
void __cdecl WPLM_Job_Destroy(WPLMJob* job);
void __cdecl WPLM_Job_GetInfo(WPLMJob* job, WPLMJobInfo* info);
int32_t __cdecl WPLM_Job_SetAllFileEnable(WPLMJob* job, int32_t enable);
int32_t __cdecl WPLM_Job_Task_Stop(WPLMJob* job);
int32_t __cdecl WPLM_Job_CheckDiskFreeSize(WPLMJob* job, const char* folder, WPLMBlock* disk);

int32_t __cdecl WPLM_Job_Download_Create(WPLMJob* job);
int32_t __cdecl WPLM_Job_Download_Option_SetResume(WPLMJob* job, int32_t enable);
int32_t __cdecl WPLM_Job_Download_Option_SetDownloadType(WPLMJob* job, int32_t type);
int32_t __cdecl WPLM_Job_Download_Option_SetUploadedIndividualFile(WPLMJob* job, const char* base_url);
int32_t __cdecl WPLM_Job_Download_Start(WPLMJob* job, const char* folder);

int32_t __cdecl WPLM_Job_Integrity_Create(WPLMJob* job);
int32_t __cdecl WPLM_Job_Integrity_Start(WPLMJob* job, const char* folder);

/* For use inside the callback. */
void __cdecl WPLM_Callback_Job_Initialize_GetComplete(WPLMJob* job, WPLMBlock* block);
void __cdecl WPLM_Callback_Job_Initialize_GetFail(WPLMJob* job, WPLMBlock* initialize_failure);
void __cdecl WPLM_Callback_Job_Download_GetProgress(WPLMJob* job, WPLMBlock* download_progress);
void __cdecl WPLM_Callback_Job_Integrity_GetProgress(WPLMJob* job, WPLMBlock* integrity_progress);
void __cdecl WPLM_Callback_Job_Task_GetComplete(WPLMJob* job, WPLMBlock* block);
void __cdecl WPLM_Callback_Job_Task_GetFailFile(WPLMJob* job, WPLMBlock* file_failure);
void __cdecl WPLM_Callback_Job_Task_GetFail(WPLMJob* job, WPLMBlock* task_failure);

/* These must be exported too, but are never called. */
static const char* const WPLM_UNCALLED_EXPORTS[] = {
    "WPLM_Job_GetFileInfo",
    "WPLM_Job_Task_GetInfo",
    "WPLM_Job_Download_Resume",
    "WPLM_Job_Download_Option_SetNationCode",
    "WPLM_Callback_Job_Initialize_GetProgress",
    "WPLM_Callback_Job_Download_GetResume",
    "WPLM_Callback_Job_Task_GetCompleteFile",
};

#ifdef __cplusplus
}

static_assert(sizeof(WPLMJobInfo) == 80 && offsetof(WPLMJobInfo, total_bytes) == 24);
static_assert(offsetof(WPLMBlock, disk.free_bytes) == 8 && offsetof(WPLMBlock, disk.required_bytes) == 16);
static_assert(offsetof(WPLMBlock, download_progress.done_bytes) == 16);
static_assert(offsetof(WPLMBlock, integrity_progress.done_bytes) == 8);
static_assert(offsetof(WPLMBlock, file_failure.error) == 8 && offsetof(WPLMBlock, file_failure.name) == 12);
static_assert(offsetof(WPLMBlock, task_failure.error) == 4);
#endif

/* What the launcher needs of the grid download library, "zrDownload.dll".
 *
 * Its exports use the C calling convention, and their 8-bit texts are in the ANSI code page. It calls the event
 * callback on threads of its own, and no more once `GridDown_Finalize` has returned. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GridJob GridJob;

/* Valid during the callback that it was given to. */
typedef struct GridEventData GridEventData;

/* Results of calls, and the codes of error events. */
enum
{
    GRID_OK = 512,
    GRID_DISK_FULL = 513,
    GRID_NETWORK_LOST = 515,
    GRID_NETWORK_BACK = 516,
    GRID_UNAVAILABLE = 517,
    GRID_PEERS_FAILED = 518 /* The download goes on from the server alone. */
};

enum
{
    GRID_EVENT_JOB_INITIALIZED = 0x201,
    GRID_EVENT_PROGRESS = 0x202,
    GRID_EVENT_FILE_COMPLETE = 0x203,
    GRID_EVENT_JOB_COMPLETE = 0x204,
    GRID_EVENT_ERROR = 0x205,

    /* The engine could not start. These carry no data. */
    GRID_EVENT_ENGINE_FAILED_1 = 0x209,
    GRID_EVENT_ENGINE_FAILED_2 = 0x20F,
    GRID_EVENT_ENGINE_FAILED_3 = 0x210
};

enum
{
    GRID_SIZE_UNKNOWN = 0, /* The size is given as all ones. */
    GRID_SIZE_LARGE = 1,
    GRID_SIZE_SMALL = 2 /* Up to 1 MiB. */
};

typedef struct GridInitializeData
{
    uint8_t reserved[8];
    uint64_t total_bytes;
} GridInitializeData;

typedef struct GridProgressData
{
    uint8_t reserved[8];
    uint64_t done_bytes;
    uint8_t more[144];
} GridProgressData;

typedef struct GridFileCompleteData
{
    uint32_t reserved[258];
} GridFileCompleteData;

typedef struct GridJobCompleteData
{
    uint32_t reserved[3];
} GridJobCompleteData;

typedef struct GridErrorData
{
    uint32_t code;
    wchar_t* detail; /* The caller's, of as many bytes as `GridDown_GetErrorDetailLen` gave; null for 0. */
} GridErrorData;

typedef void(__stdcall* GridEventCallback)(uint32_t event, GridEventData* data, void* user);

/* The launcher passes 0 for every `reserved` and 1 for every `mode`. */
uint32_t __cdecl GridDown_InitializeEX(uint32_t reserved, GridEventCallback callback, void* user, uint32_t mode);
uint32_t __cdecl GridDown_Finalize(void);
uint32_t __cdecl GridDown_SetConfig(const char* job_name);

uint32_t __cdecl GridDown_CreateJobExV2(GridJob** job, uint32_t reserved, const char* job_name);
uint32_t __cdecl GridDown_DestroyJob(GridJob* job);

/* The file goes into `folder` under the last element of `url`, which is not escaped. */
uint32_t __cdecl GridDown_AddFileExV2(GridJob* job, const char* url, const char* folder, uint32_t reserved,
                                      uint64_t size, uint32_t size_class);

/* A job that was stopped goes on when it is started again. Any thread may call these two. */
uint32_t __cdecl GridDown_StartJob(GridJob* job, uint32_t mode);
uint32_t __cdecl GridDown_StopJob(GridJob* job);

uint32_t __cdecl GridDown_GetInitializeData(GridEventData* data, GridInitializeData* record);
uint32_t __cdecl GridDown_GetProgressDataEx(GridEventData* data, GridProgressData* record);
uint32_t __cdecl GridDown_GetFileCompleteData(GridEventData* data, GridFileCompleteData* record);
uint32_t __cdecl GridDown_GetJobCompleteData(GridEventData* data, GridJobCompleteData* record); /* May be missing. */
uint32_t __cdecl GridDown_GetErrorDetailLen(GridEventData* data, uint32_t* bytes);
uint32_t __cdecl GridDown_GetErrorData(GridEventData* data, GridErrorData* record);

/* Must be exported, but is never called. */
uint32_t __cdecl GridDown_GetUserData(void);

#ifdef __cplusplus
}

static_assert(sizeof(GridInitializeData) == 16 && offsetof(GridInitializeData, total_bytes) == 8);
static_assert(sizeof(GridProgressData) == 160 && offsetof(GridProgressData, done_bytes) == 8);
static_assert(sizeof(GridFileCompleteData) == 1032 && sizeof(GridJobCompleteData) == 12);
#endif

#pragma once

#include "foundation/base/unique.h"
#include "qel/grid_download.h"

namespace qel {

/// The process's hold on "zrDownload.dll", beside this library, and its one engine. For the thread of the running job.
class GridWrapper
{
public:
    /// How far the last `Load` came. The number is an error's sub-code.
    enum class State : int32_t
    {
        NothingLoaded = 0,
        LibraryLoaded = 1,
        EntryPointsFound = 2,
    };

    struct EntryPoints
    {
        decltype(&GridDown_InitializeEX) initialize;
        decltype(&GridDown_Finalize) finalize;
        decltype(&GridDown_SetConfig) set_config;
        decltype(&GridDown_CreateJobExV2) create_job;
        decltype(&GridDown_DestroyJob) destroy_job;
        decltype(&GridDown_AddFileExV2) add_file;
        decltype(&GridDown_StartJob) start_job;
        decltype(&GridDown_StopJob) stop_job;
        decltype(&GridDown_GetInitializeData) get_initialize_data;
        decltype(&GridDown_GetProgressDataEx) get_progress_data;
        decltype(&GridDown_GetFileCompleteData) get_file_complete_data;
        decltype(&GridDown_GetJobCompleteData) get_job_complete_data; ///< The only one that may be null.
        decltype(&GridDown_GetErrorDetailLen) get_error_detail_length;
        decltype(&GridDown_GetErrorData) get_error_data;
    };

    static GridWrapper& GetInstance();

    /// Loads the library, for good, and initialises its engine, which must not be running.
    /// `GRID_UNAVAILABLE` when the library or an entry point is missing; otherwise the engine's result.
    uint32_t Load(GridEventCallback callback, void* user);

    /// Ends the engine and its events, if it is running.
    void Finalize();

    State GetState() const { return state_; }

    /// Only in the state `EntryPointsFound`.
    const EntryPoints& Api() const { return api_; }

private:
    bool LoadEntryPoints();

    UniqueModule module_;
    State state_ = State::NothingLoaded;
    EntryPoints api_{};
    bool running_ = false;
};

/// For the companion link, from any thread, with the job that `CompanionLink::RegisterGridJob` gave it.
/// False when the library refuses, or isn't loaded.
bool PauseGridJob(void* job);
bool ResumeGridJob(void* job);

/// What the launcher passes as the `mode` of the library's calls.
constexpr uint32_t kGridMode = 1;

} // namespace qel

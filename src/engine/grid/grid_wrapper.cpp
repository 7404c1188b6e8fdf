#include "engine/grid/grid_wrapper.h"

#include "foundation/base/immortal.h"
#include "foundation/base/module.h"
#include "foundation/files/folders.h"

#include <utility>

namespace qel {
namespace {

constexpr wchar_t kLibraryName[] = L"zrDownload.dll";

} // namespace

GridWrapper& GridWrapper::GetInstance()
{
    static Immortal<GridWrapper> instance;
    return *instance;
}

uint32_t GridWrapper::Load(GridEventCallback callback, void* user)
{
    if (state_ != State::EntryPointsFound && !LoadEntryPoints())
        return GRID_UNAVAILABLE;

    running_ = true;
    return api_.initialize(0, callback, user, kGridMode);
}

void GridWrapper::Finalize()
{
    if (std::exchange(running_, false))
        api_.finalize();
}

bool GridWrapper::LoadEntryPoints()
{
    UniqueModule module(LoadLibraryW(FindSiblingFile(kLibraryName).c_str()));
    state_ = module ? State::LibraryLoaded : State::NothingLoaded;

    const auto bind = [&](auto& entry, const char* name) { return BindExport(module.Get(), name, entry); };
    bind(api_.get_job_complete_data, "GridDown_GetJobCompleteData");
    // clang-format off
    const bool complete =
        bind(api_.initialize, "GridDown_InitializeEX") &&
        bind(api_.finalize, "GridDown_Finalize") &&
        bind(api_.set_config, "GridDown_SetConfig") &&
        bind(api_.create_job, "GridDown_CreateJobExV2") &&
        bind(api_.destroy_job, "GridDown_DestroyJob") &&
        bind(api_.add_file, "GridDown_AddFileExV2") &&
        bind(api_.start_job, "GridDown_StartJob") &&
        bind(api_.stop_job, "GridDown_StopJob") &&
        bind(api_.get_initialize_data, "GridDown_GetInitializeData") &&
        bind(api_.get_progress_data, "GridDown_GetProgressDataEx") &&
        bind(api_.get_file_complete_data, "GridDown_GetFileCompleteData") &&
        bind(api_.get_error_detail_length, "GridDown_GetErrorDetailLen") &&
        bind(api_.get_error_data, "GridDown_GetErrorData") &&
        GetProcAddress(module.Get(), "GridDown_GetUserData");
    // clang-format on
    if (!complete)
        return false;

    module_ = std::move(module);
    state_ = State::EntryPointsFound;
    return true;
}

// These two ask Windows for the library, so that they share nothing with the job's thread.

bool PauseGridJob(void* job)
{
    const auto stop = FindExport<decltype(&GridDown_StopJob)>(GetModuleHandleW(kLibraryName), "GridDown_StopJob");
    return stop && stop(static_cast<GridJob*>(job)) == GRID_OK;
}

bool ResumeGridJob(void* job)
{
    const auto start = FindExport<decltype(&GridDown_StartJob)>(GetModuleHandleW(kLibraryName), "GridDown_StartJob");
    return start && start(static_cast<GridJob*>(job), kGridMode) == GRID_OK;
}

} // namespace qel

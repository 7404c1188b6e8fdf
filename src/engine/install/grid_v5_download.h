#pragma once

#include "engine/grid/grid_v5_wrapper.h"
#include "engine/install/installer.h"
#include "engine/job/job_error.h"
#include "foundation/base/lock.h"

#include <atomic>
#include <optional>

namespace qel {

/// One download through the second grid library, which fetches what a ".vlm" descriptor lists and then checks it.
/// Stages, counts and errors go to the job state.
class GridV5Download
{
public:
    explicit GridV5Download(std::wstring_view game_id);
    ~GridV5Download();

    /// Starts the library, and has it read the descriptor. Once only.
    bool Initialize(const std::wstring& descriptor_url);

    bool DownloadFiles(const std::wstring& folder);

private:
    /// How a step that completes through the callback has ended. A cancel is a failure with the error 0.
    struct StepEnd
    {
        bool succeeded = false;
        int32_t error = 0;
        std::wstring failure_text{};
    };

    bool StartSystem();
    bool CreateJob(const std::wstring& descriptor_url);
    bool ConfigureDownload();
    bool CheckDiskSpace(const std::string& folder);
    bool Download(const std::string& folder);
    bool CheckIntegrity(const std::string& folder);

    void BeginStep();
    void EndStep(StepEnd ended);
    StepEnd WaitForStep();

    static void __stdcall OnEvent(uint32_t event, WPLMJob* job, void* user) noexcept;
    void OnProgress(Stage stage, uint64_t done_bytes) const;

    GridV5Wrapper library_;
    const std::string job_name_;
    std::string base_url_;
    bool needs_finalize_ = false;
    WPLMJob* job_ = nullptr;
    std::atomic<uint64_t> total_bytes_ = 0;

    Mutex step_end_lock_;
    std::optional<StepEnd> step_end_;
    Event completion_;
};

/// Installs from a ".vlm" descriptor, straight into the install folder.
class GridV5Installer : public CQELInstaller
{
public:
    using CQELInstaller::CQELInstaller;

    bool Install() override;
};

} // namespace qel

#pragma once

#include "app/provider/provider_job.h"
#include "foundation/base/thread.h"
#include "games/game.h"
#include "qel/service_provider.h"

#include <atomic>

namespace qel {

class LoginPromptInterface;

/// What `QueryQELServiceProvider` hands out. The contracts are in "qel/service_provider.h".
class CQELServiceProvider final : public QELServiceProviderInterface
{
public:
    /// Loads the local resources and starts the skin, on the thread that will call `Login`.
    explicit CQELServiceProvider(LoginPromptInterface& login_prompt);
    ~CQELServiceProvider() { Destroy(0); }

    BOOL IsGameInstalled(uint32_t game_code) override;
    BOOL StartInstall(uint32_t game_code, const wchar_t* install_root, BOOL keep_work_folder) override;
    BOOL StopInstall() override;
    BOOL GetInstallProgress(QELInstallProgress* progress) override;
    BOOL GetSingleInstanceEventName(uint32_t game_code, wchar_t* name, uint32_t capacity) override;
    BOOL HasInstallWorkFolder(uint32_t game_code) override;
    BOOL GetDownloadFolder(wchar_t* folder, uint32_t capacity) override;
    BOOL SetDownloadFolder(const wchar_t* folder) override;
    BOOL Login(const wchar_t* passport, uint32_t game_code, HWND owner, wchar_t* token, uint32_t capacity,
               uint32_t service_value) override;
    bool RunPatch(uint32_t game_code) override;
    int RequestStop() override;
    bool IsStopRequested() override;
    bool IsPatchNeeded(uint32_t game_code) override;
    bool IsGameRunning(uint32_t game_code) override;
    void GetLastError(uint32_t* stage, uint32_t* code, uint32_t* sub_code) override;
    void CheckMaintenance(uint32_t game_code, bool* available, wchar_t* start_time, uint32_t start_capacity,
                          wchar_t* end_time, uint32_t end_capacity) override;
    bool CheckRestore(uint32_t game_code) override;
    void Destroy(uint32_t deleting) override;

private:
    bool StartWorker(const CGame& game, const InstallParams& params, bool drop_earlier_download);

    LoginPromptInterface& login_prompt_;
    std::atomic<bool> ready_;
    ProviderJob job_;

    /// Set while no install is running.
    Event worker_idle_;
    Mutex worker_lock_;
    Thread worker_;
};

} // namespace qel

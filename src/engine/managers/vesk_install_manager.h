#pragma once

#include "engine/managers/install_manager.h"
#include "engine/vesk/vesk_installer.h"

namespace qel {

/// The manager of the installs that the external installer engine carries out, from the web or from a package.
class VeskInstallManager : public InstallManager
{
public:
    VeskInstallManager(const CGame& game, const InstallParams& params, InstallPromptInterface* prompts);
    ~VeskInstallManager() override;

    bool Init() override;
    bool Prepare() override;
    bool Cancel() override;
    InstallProgress GetProgress() const override;

protected:
    void Install() override;

private:
    kelvane::EngineSetup MakeEngineSetup() const;
    bool TakeUpInterruptedInstall(SetupManager& setup);
    bool RunEngine();
    void DeleteRootPath() const;

    /// Makes the engine's last error ours, and copies its log. False when it was only cancelled, which is no error.
    bool SetEngineError(Stage stage);
    void CopyEngineLog() const;

    std::unique_ptr<kelvane::VeskInstaller> installer_;
    std::wstring engine_log_path_;
    bool resumed_ = false;
    Event cancel_requested_;
};

} // namespace qel

#pragma once

#include "foundation/base/unique.h"
#include "qel/installer_engine.h"

#include <memory>
#include <optional>

namespace qel::kelvane {

/// What the engine is initialised with. Each mode takes its own part.
struct EngineSetup
{
    std::wstring dll_path;
    uint32_t game_code = 0;
    std::wstring setup_url;
    std::wstring folder;
    std::wstring log_path;
    std::wstring package_text;
};

/// One face for both modes of the installer engine. What a mode lacks answers "no" or zero, and so does everything
/// while there is no engine. `Cancel` and `GetProgress` may be called while another thread installs.
class VeskInstaller
{
public:
    static std::unique_ptr<VeskInstaller> Create(EngineMode mode);

    /// Disposes of the engine and unloads its library.
    virtual ~VeskInstaller();

    /// Once only. `error_text` tells a library that gave no engine from an engine that wouldn't start.
    bool Initialize(const EngineSetup& setup, std::wstring& error_text);

    virtual bool Install(const std::wstring& install_folder, const std::wstring& package_path) = 0;
    virtual uint32_t Cancel() = 0;
    virtual uint64_t GetInstallSize() const = 0;
    virtual EngineProgress GetProgress() const = 0;
    virtual EngineError GetLastError() const = 0;
    virtual EngineStatus GetStatistics() const { return {}; }

    virtual bool CanResume() const { return false; }
    virtual bool Resume() { return false; }
    virtual void ClearResume() {}

    /// The folder of the interrupted install, and the bytes that it still needs.
    virtual std::optional<std::wstring> GetResumePath() const { return std::nullopt; }
    virtual uint64_t GetResumeSize() const { return 0; }

protected:
    explicit VeskInstaller(EngineMode mode) : mode_(mode) {}

    /// Keeps `engine`, which is the mode's interface, and initialises it.
    virtual bool Attach(void* engine, const EngineSetup& setup) = 0;

private:
    EngineMode mode_;
    UniqueModule module_;
    EngineDisposeFunction dispose_ = nullptr;
};

} // namespace qel::kelvane

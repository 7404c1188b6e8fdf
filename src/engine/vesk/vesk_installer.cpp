#include "engine/vesk/vesk_installer.h"

#include "foundation/base/module.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"

namespace qel::kelvane {
namespace {

/// The operations that both modes have, though in different slots.
template <typename Engine>
class VeskInstallerFor : public VeskInstaller
{
public:
    uint32_t Cancel() override { return engine_ ? engine_->Cancel() : 0; }
    uint64_t GetInstallSize() const override { return engine_ ? engine_->GetInstallSize() : 0; }
    EngineProgress GetProgress() const override { return Fetch(&Engine::GetProgress); }

    EngineError GetLastError() const override
    {
        return engine_ ? Fetch(&Engine::GetLastError) : EngineError{0, 0, EngineState::NoEngine};
    }

protected:
    using VeskInstaller::VeskInstaller;

    template <typename Record>
    Record Fetch(void (Engine::*get)(Record*)) const
    {
        Record record{};
        if (engine_)
            (engine_->*get)(&record);
        return record;
    }

    Engine* engine_ = nullptr;
};

class VeskWebInstaller : public VeskInstallerFor<WebEngineInterface>
{
public:
    VeskWebInstaller() : VeskInstallerFor(EngineMode::Web) {}

    bool Install(const std::wstring& install_folder, const std::wstring&) override
    {
        return engine_ && engine_->Install(install_folder);
    }

    EngineStatus GetStatistics() const override { return Fetch(&WebEngineInterface::GetStatistics); }
    bool CanResume() const override { return engine_ && engine_->CanResume(); }
    bool Resume() override { return engine_ && engine_->Resume(); }
    uint64_t GetResumeSize() const override { return engine_ ? engine_->GetResumeSize() : 0; }

    void ClearResume() override
    {
        if (engine_)
            engine_->ClearResume();
    }

    std::optional<std::wstring> GetResumePath() const override
    {
        wchar_t path[MAX_PATH]{};
        if (!engine_ || !engine_->GetResumePath(MAX_PATH, path))
            return std::nullopt;
        return std::wstring(UpToTerminator({path, MAX_PATH}));
    }

private:
    bool Attach(void* engine, const EngineSetup& setup) override
    {
        engine_ = static_cast<WebEngineInterface*>(engine);
        return engine_->Initialize(setup.game_code, setup.setup_url, setup.folder, setup.log_path);
    }
};

class VeskLocalInstaller : public VeskInstallerFor<LocalEngineInterface>
{
public:
    VeskLocalInstaller() : VeskInstallerFor(EngineMode::Local) {}

    bool Install(const std::wstring& install_folder, const std::wstring& package_path) override
    {
        const std::wstring name = RemoveExtension(GetFileName(package_path));
        return engine_ && engine_->Install(install_folder, GetParentFolder(package_path), name);
    }

private:
    bool Attach(void* engine, const EngineSetup& setup) override
    {
        engine_ = static_cast<LocalEngineInterface*>(engine);
        return engine_->Initialize(setup.package_text, setup.log_path);
    }
};

} // namespace

std::unique_ptr<VeskInstaller> VeskInstaller::Create(EngineMode mode)
{
    if (mode == EngineMode::Web)
        return std::make_unique<VeskWebInstaller>();
    return std::make_unique<VeskLocalInstaller>();
}

VeskInstaller::~VeskInstaller()
{
    if (dispose_)
        dispose_();
}

bool VeskInstaller::Initialize(const EngineSetup& setup, std::wstring& error_text)
{
    module_.Reset(LoadLibraryW(setup.dll_path.c_str()));
    const auto load = FindExport<EngineLoadFunction>(module_.Get(), "Load");
    dispose_ = FindExport<EngineDisposeFunction>(module_.Get(), "Dispose");

    void* const engine = load && dispose_ ? load(mode_) : nullptr;
    if (engine && Attach(engine, setup))
        return true;

    error_text = engine ? L"Vesk Init fail" : L"Vesk Load fail";
    return false;
}

} // namespace qel::kelvane

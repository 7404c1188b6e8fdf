#pragma once

#include "engine/managers/install_manager.h"
#include "foundation/base/com.h"
#include "foundation/text/encoding.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"
#include "support/fake_machine.h"
#include "support/files.h"
#include "support/sandbox.h"
#include "windows/frames/extra_frame.h"
#include "windows/frames/main_frame.h"
#include "windows/player.h"

#include <gmock/gmock.h>

namespace qel::test {

constexpr std::wstring_view kBox = L"qel_pane_messagebox";
constexpr std::wstring_view kFolderPane = L"qel_pane_setup_path_change";
constexpr std::wstring_view kMainPane = L"qel_main_pane";
constexpr std::wstring_view kMiniPane = L"qel_pane_minimode";
constexpr std::wstring_view kCodePane = L"qel_pane_vopass";
constexpr wchar_t kPopupClass[] = L"{E2886C69-98BE-4F15-B0F9-1AC95A180929}";

/// An install whose course the test dictates, from any thread.
class ScriptedInstall : public InstallManager
{
public:
    ScriptedInstall(const CGame& game, InstallPromptInterface* prompts);

    using InstallManager::AskThroughWindow;
    using InstallManager::Fail;
    using InstallManager::SetPhase;

    void Advance(const InstallProgress& progress);
    bool WasCancelled() const { return cancelled_; }

    bool Prepare() override { return true; }
    bool Cancel() override { return cancelled_ = true; }
    InstallProgress GetProgress() const override;

private:
    void Install() override {}

    mutable Mutex lock_;
    InstallProgress progress_;
    std::atomic<bool> cancelled_ = false;
};

/// A launcher with its skin loaded, which talks to the sandbox, and a game for it.
class WindowsTest : public testing::Test
{
protected:
    explicit WindowsTest(std::wstring_view language = L"en");

    enum class Ending
    {
        Success,
        Failure,
    };

    /// Publishes a release whose one large file stalls half way, and aims `patch_` at it.
    /// `sandbox::ClearFaults` lets it go on, to that end.
    void PublishStalledPatch(Ending ending = Ending::Success);

    /// The same with a package, and an install that is ready to run.
    std::shared_ptr<InstallManager> PrepareStalledInstall(InstallPromptInterface& prompts) const;

    static void AwaitStall();

    /// Begins a patch of `params` as a flow does, and has `show` watch it.
    template <typename Show>
    static Outcome WatchPatch(const PatchParams& params, Show show)
    {
        PatchManager manager(params);
        static_cast<void>(manager.Begin());
        return show(manager);
    }

    Outcome ShowPatch(const PanelPage& page = {}) const
    {
        return WatchPatch(patch_, [&](PatchManager& manager) {
            return CMainFrame().ShowPatch(manager, {game_, {}}, page);
        });
    }

    /// What the shell was asked to open.
    std::vector<std::wstring> Opened() const;

    const ComApartment ole_{ComApartment::WithOle()}; ///< The windows' thread holds OLE, as the launcher's does.
    FakeMachine machine_;
    const TempFolder temp_;
    const std::wstring folder_ = temp_ / L"Games\\Sample Game";
    const Tree content_{{L"Game.exe", "the program"}, {L"large.pak", Noise(3'000'000)}};
    const CGame game_;
    PatchParams patch_;
};

/// For "en" and "ko".
class InEachLanguage : public WindowsTest, public testing::WithParamInterface<std::string>
{
protected:
    InEachLanguage() : WindowsTest(Language()) {}

    static std::wstring Language() { return Utf8ToUtf16(AsBytes(GetParam())); }
};

/// The light window that stands in for the skinned ones beside a web page. Waits for it.
HWND AwaitPopup();

/// Puts a font of the family that the popup asks for where the launcher keeps its own.
void InstallPopupFont();

} // namespace qel::test

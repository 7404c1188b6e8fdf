#pragma once

#include "engine/install/setup_state.h"
#include "windows/panes/extra_pane.h"

#include <functional>

namespace qel {

/// Lets the player confirm or change the install folder and, in its long form, the download folder.
/// When the download doesn't fit, the short form sets the state's kind to `ChooseBothFolders` and closes. Sizes that
/// are still to come are taken when they come; a confirmation waits for them.
class CExtraPaneSetup : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_setup_path_change";

    /// `state` is edited in place, and must outlive the pane.
    void SetFolderInfo(SetupState& state, bool companion_ticked, std::function<bool()> restart_to_recover);
    bool IsCompanionTicked() const;

    /// Take a folder that the player has picked; the game's own folder name, or "Download", is added to it.
    void ChooseInstallFolder(const std::wstring& picked);
    void ChooseDownloadFolder(const std::wstring& picked);

private:
    enum class Folder
    {
        Install,
        Download,
    };

    void OnClick(std::wstring_view button) override;
    void OnConfirm() override;
    void OnCancel() override;
    void OnTimer(TimerId timer, uint32_t cookie) override;

    bool IsLongForm() const { return state_->kind == SetupKind::ChooseBothFolders; }
    void OfferCompanion(bool ticked);
    void Browse(Folder folder);
    bool HasEnoughSpace(Folder folder) const;
    void UpdateSpaceLine(Folder folder) const;
    void Refresh() const;
    void SwitchToLongForm();
    void OnSizesCame();
    bool GiveUpOldDownloads() const;

    SetupState* state_ = nullptr;
    std::wstring given_download_folder_;
    std::function<bool()> restart_to_recover_;
    TimerId sizes_timer_{};

    /// The player has picked a folder of their own, which the sizes that come don't move.
    bool picked_ = false;

    /// The player confirmed before the sizes came.
    bool confirms_ = false;
};

} // namespace qel

#pragma once

#include "engine/install/install_prompt_interface.h"
#include "foundation/base/failure.h"
#include "games/game.h"

namespace qel {

/// What a `SetupManager` is to find room for.
struct SetupRequest
{
    InstallType install_type = InstallType::None;
    bool is_local = false;

    /// The install will empty its folder first.
    bool delete_allowed = false;

    SizesToCome sizes;
    std::wstring download_folder;
};

/// Settles all that an install needs the player or the disks for, before it starts. A connected companion app answers
/// in the player's place. Call `ConfirmTerms`, then `OfferEngineResume` or `ChooseFolders`.
class SetupManager
{
public:
    /// `game` and `prompts` must outlive it.
    SetupManager(const SetupRequest& request, const CGame& game, InstallPromptInterface& prompts);

    /// Done when the game has no terms of use to show, or the player accepts them; failed when they can't be shown.
    Outcome ConfirmTerms();

    /// Ended when there is no room or the player gives up. Once done, `State().install_path` is the install folder,
    /// unless the choice `AwaitsSizes`.
    Outcome ChooseFolders();

    /// Folders that no window lets the player choose are settled by the sizes, and wait for them: for the install's
    /// window not to wait as well, `ChooseFolders` leaves them to `ChooseFoldersWith` while the sizes are still to
    /// come.
    bool AwaitsSizes() const { return awaits_sizes_; }
    Outcome ChooseFoldersWith(const InstallSizeInfo& sizes);

    /// True when the installer engine's interrupted install still fits and is to be taken up.
    bool OfferEngineResume(const std::wstring& resume_path, uint64_t remaining_size);

    const SetupState& State() const { return state_; }

    /// Empty while the job's own download folder stands.
    const std::wstring& ChosenDownloadPath() const { return chosen_download_path_; }

private:
    bool CompanionChooses() const;
    bool ShowsFolders() const;
    Outcome SettleFolders();
    bool ChooseForCompanion();
    bool LetPlayerChoose();
    bool AcceptDefaultFolders();
    bool MayEmpty(const std::wstring& folder);
    bool CloseProcessesInFolder(const std::wstring& folder);
    bool ApplyCompanionRoot(const std::wstring& root);
    bool ChooseDrivesAutomatically();
    void SetDownloadDrive(const std::wstring& drive);
    bool AgreesToResume();
    void LogDiskPlan() const;

    SetupState state_;
    const CGame& game_;
    InstallPromptInterface& prompts_;
    bool delete_allowed_;
    std::wstring chosen_download_path_;
    bool awaits_sizes_ = false;
};

} // namespace qel

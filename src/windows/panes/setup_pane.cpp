#include "windows/panes/setup_pane.h"

#include "engine/install/disk_plan.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/text/display.h"
#include "foundation/text/format.h"
#include "foundation/text/html.h"
#include "foundation/text/path.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "ui/controls/button_ctrl.h"
#include "ui/controls/check_ctrl.h"
#include "ui/controls/text_ctrl.h"
#include "windows/panes/folder_dialog.h"

namespace qel {
namespace {

constexpr Size kShortForm{517, 247};
constexpr int kDownloadRowHeight = 114;
constexpr int kCompanionRowHeight = 63;

/// How often the pane looks whether the sizes have come.
constexpr Milliseconds kSizesPoll = 100ms;

// Where the companion app's option goes in the long form.
constexpr int kCompanionRegionTop = 276;
constexpr int kCompanionCheckTop = 296;

constexpr std::wstring_view kCompanionCheck = L"chk_install_vint";
constexpr std::wstring_view kHelpLayer = L"download_help_img_layer";
constexpr std::wstring_view kDownloadRow[] = {L"img_download_extra_bullet",
                                              L"txt_download_folder_msg",
                                              L"rgn_download_folder",
                                              L"txt_download_folder",
                                              L"btn_download_folder",
                                              L"rtxt_download_space_tooltip",
                                              L"btn_help"};

/// Empty when the result would be no folder that an install may fill and empty.
std::optional<std::wstring> WithOwnFolder(const std::wstring& picked, const std::wstring& name)
{
    const std::wstring parent = WithoutTrailingBackslash(picked);
    const std::optional<std::wstring> path = parent.ends_with(L'\\' + name) ? parent : JoinUntrusted(parent, name);
    if (!path || name.empty() || path->size() >= MAX_PATH || !IsAbsolutePath(*path))
        return std::nullopt;
    return path;
}

void MakeInert(CButtonCtrl* button)
{
    if (!button)
        return;

    button->SetFlag(ControlFlag::NoHitTest);
    button->SetState(ButtonState::Alert);
    for (const auto& label : button->GetChildren())
        label->Show(label->Name() == L"txt_disabled");
}

void MoveDown(CControl* control, int top)
{
    if (control)
        control->MoveTo(Rect::At({control->GetRect().x, top}, control->GetRect().Extent()));
}

} // namespace

void CExtraPaneSetup::SetFolderInfo(SetupState& state, bool companion_ticked, std::function<bool()> restart_to_recover)
{
    state_ = &state;
    given_download_folder_ = state.download_path;
    restart_to_recover_ = std::move(restart_to_recover);
    ResizeFrame({kShortForm.width, kShortForm.height + (IsLongForm() ? kDownloadRowHeight : 0) +
                                       (state.companion_option ? kCompanionRowHeight : 0)});

    if (!state.user_folder)
    {
        MakeInert(FindChild<CButtonCtrl>(L"btn_install_folder"));
        MakeInert(FindChild<CButtonCtrl>(L"btn_download_folder"));
    }
    if (state.companion_option)
        OfferCompanion(companion_ticked);

    ShowChild(L"btn_recover_mode", !state.is_local && state.install_type != InstallType::WebVariant);
    for (const std::wstring_view control : kDownloadRow)
        ShowChild(control, IsLongForm() && !state.download_path.empty());
    Refresh();
    if (!state.sizes_settled)
        sizes_timer_ = SetTimer(0, kSizesPoll);
}

void CExtraPaneSetup::OnTimer(TimerId, uint32_t)
{
    if (state_->TakeSizes())
        OnSizesCame();
}

/// Plans the disks again with the sizes that have come, unless the player has picked a folder meanwhile: one that lacks
/// the room is shown so.
void CExtraPaneSetup::OnSizesCame()
{
    KillTimer(sizes_timer_);
    if (!picked_)
        PlanDiskSpace(*state_);

    switch (state_->kind)
    {
    case SetupKind::Fits:
        Refresh();
        if (confirms_)
            OnConfirm();
        return;
    case SetupKind::ChooseBothFolders:
        return SwitchToLongForm();
    default:
        return Close(Answer::Cancel); // the frame tells that there is no room
    }
}

void CExtraPaneSetup::OfferCompanion(bool ticked)
{
    auto* check = FindChild<CCheckCtrl>(kCompanionCheck);
    if (IsLongForm())
    {
        MoveDown(check, kCompanionCheckTop);
        MoveDown(FindChild(L"rgn_install_vint"), kCompanionRegionTop);
    }
    ShowChild(L"rgn_install_vint");

    const std::wstring label = LoadString(Text::InstallCompanionOption);
    if (!check || label.empty())
        return;

    check->SetChecked(ticked);
    check->Show(true);
    if (auto* text = check->FindChild<CTextCtrl>(L"txt_chk"))
        text->SetText(label);
}

bool CExtraPaneSetup::IsCompanionTicked() const
{
    const auto* check = FindChild<CCheckCtrl>(kCompanionCheck);
    return check ? check->IsChecked() : state_->companion_option;
}

bool CExtraPaneSetup::HasEnoughSpace(Folder folder) const
{
    const Region region = CLocaleManager::GetInstance().GetRegion();
    const bool is_install = folder == Folder::Install;
    uint64_t required = is_install ? state_->required_size : state_->download_size;
    if (required == 0 || (region != Region::Korea && region != Region::Japan))
        return true;

    // A drive that can't even take the install is blamed for that alone.
    const std::wstring drive = GetDriveOf(is_install ? state_->install_path : state_->download_path);
    if (!is_install && drive == GetDriveOf(state_->install_path) && FreeSpaceIfFits(drive, state_->required_size))
        required += state_->required_size;

    const std::optional<uint64_t> free = FreeSpaceIfFits(drive, required);
    if (free)
        (is_install ? state_->install_drive_free : state_->download_drive_free) = *free;
    return free.has_value();
}

void CExtraPaneSetup::UpdateSpaceLine(Folder folder) const
{
    // Sizes still to come would show as none.
    const bool is_install = folder == Folder::Install;
    const bool enough = HasEnoughSpace(folder);
    const bool known = state_->sizes_settled;
    const wchar_t* const row = is_install ? L"install" : L"download";
    ShowChild(Format(L"img_enough_%s_space_icon", row), known && enough);
    ShowChild(Format(L"img_not_enough_%s_space_warning", row), known && !enough);

    const std::wstring line = Format(L"rtxt_%s_space_tooltip", row);
    ShowChild(line, known);
    SetText(line, Format(LoadString(enough ? Text::SpaceEnough : Text::SpaceLacking),
                         LoadString(is_install ? Text::InstallSpaceLabel : Text::DownloadSpaceLabel),
                         FormatByteSize(is_install ? state_->required_size : state_->download_size)));
    MarkAll(line, enough ? kLightGrey : kRed);
}

void CExtraPaneSetup::Refresh() const
{
    SetText(L"txt_install_folder", state_->install_path);
    if (!state_->install_path.empty() && (IsLongForm() || !state_->sizes_optional))
        UpdateSpaceLine(Folder::Install);

    SetText(L"txt_download_folder", state_->download_path);
    if (!state_->download_path.empty() && IsLongForm())
        UpdateSpaceLine(Folder::Download);
}

void CExtraPaneSetup::SwitchToLongForm()
{
    state_->kind = SetupKind::ChooseBothFolders;
    Close(Answer::Cancel);
}

void CExtraPaneSetup::ChooseInstallFolder(const std::wstring& picked)
{
    const std::optional<std::wstring> path = WithOwnFolder(picked, state_->install_folder_name);
    if (!path)
        return;

    state_->install_path = *path;
    picked_ = true;
    if (!HasEnoughSpace(Folder::Download) && !IsLongForm())
        SwitchToLongForm();
    else
        Refresh();
}

void CExtraPaneSetup::ChooseDownloadFolder(const std::wstring& picked)
{
    const std::optional<std::wstring> path = WithOwnFolder(picked, L"Download");
    if (!path)
        return;

    state_->download_path = *path;
    state_->download_changed = !IsSamePath(*path, given_download_folder_);
    picked_ = true;
    Refresh();
}

void CExtraPaneSetup::Browse(Folder folder)
{
    if (!state_->user_folder)
        return;

    const bool is_install = folder == Folder::Install;
    const std::optional<std::wstring> picked =
        BrowseForFolder(LoadString(is_install ? Text::PickInstallFolder : Text::PickDownloadFolder),
                        GetParentFolder(is_install ? state_->install_path : state_->download_path));
    if (picked && is_install)
        ChooseInstallFolder(*picked);
    else if (picked)
        ChooseDownloadFolder(*picked);
}

void CExtraPaneSetup::OnClick(std::wstring_view button)
{
    if (button == L"btn_install_folder")
    {
        Browse(Folder::Install);
    }
    else if (button == L"btn_download_folder")
    {
        Browse(Folder::Download);
    }
    else if (button == L"btn_help" || button == L"btn_layer_close")
    {
        if (CControl* layer = FindChild(kHelpLayer))
            layer->SetFlag(ControlFlag::NoHitTest, false);
        ShowChild(kHelpLayer, button == L"btn_help");
    }
    else if (button == L"btn_recover_mode")
    {
        // A recover run has taken over: this one only ends.
        if (restart_to_recover_())
            Close(Answer::Cancel);
        else
            Ask(LoadString(Text::RecoverNotStarted), Buttons::Ok);
    }
    else
    {
        CExtraPane::OnClick(button);
    }
}

/// False when the player would rather keep the old download folder.
bool CExtraPaneSetup::GiveUpOldDownloads() const
{
    const std::wstring question = Format(LoadString(Text::ReplaceDownloadFolderQuestion),
                                         EscapeHtml(given_download_folder_), EscapeHtml(state_->download_path));
    if (Ask(question, Buttons::OkCancel) != Answer::Confirm)
        return false;

    // Never the folder that the player has just chosen under another spelling, nor one that holds it.
    if (!IsSameOrInsideFolder(state_->install_path, given_download_folder_) &&
        !IsSameOrInsideFolder(state_->download_path, given_download_folder_))
        DeleteFolderTree(given_download_folder_);
    return true;
}

void CExtraPaneSetup::OnConfirm()
{
    confirms_ = !state_->sizes_settled;
    if (confirms_)
        return; // taken up when the sizes come

    const bool install_fits = HasEnoughSpace(Folder::Install);
    const bool download_fits = HasEnoughSpace(Folder::Download);
    if (!download_fits && !IsLongForm())
        return SwitchToLongForm();
    if (!install_fits || !download_fits)
        return Refresh();
    if (state_->download_changed && !GiveUpOldDownloads())
        return;

    state_->companion_option = IsCompanionTicked();
    Close(Answer::Confirm);
}

void CExtraPaneSetup::OnCancel()
{
    if (Ask(LoadString(Text::CancelSetupQuestion), Buttons::LeaveOrStay) == Answer::Confirm)
        Close(Answer::Cancel);
}

} // namespace qel

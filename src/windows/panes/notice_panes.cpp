#include "windows/panes/notice_panes.h"

#include "foundation/text/format.h"
#include "games/game_maintenance.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "ui/controls/check_ctrl.h"
#include "ui/controls/rich_text_ctrl.h"

namespace qel {

void CExtraPaneRegisteredPC::OnCreate(const CCtrlResInfo* description)
{
    CExtraPane::OnCreate(description);
    if (!description)
        return;
    SetText(L"txt_second", std::to_wstring(seconds_left_));
    SetTimer(0, 1s);
}

void CExtraPaneRegisteredPC::OnTimer(TimerId timer, uint32_t)
{
    SetText(L"txt_second", std::to_wstring(--seconds_left_));
    if (seconds_left_ > 0)
        return;

    KillTimer(timer);
    Close(Answer::Confirm);
}

bool CExtraPaneRegisteredPC::IsDontOpenChecked() const
{
    const auto* check = FindChild<CCheckCtrl>(L"chk_dontopen");
    return check && check->IsChecked();
}

void ExtraPaneGameMaintenance::SetInfo(const GameMaintenanceInfo& maintenance)
{
    Mark(L"txt_maintenance_msg1", LoadString(Text::MaintenanceStress), kWhite);
    Mark(L"txt_notice_msg", LoadString(Text::MaintenanceNewsStress), kHighlight);

    const bool open_ended = maintenance.end_time.empty();
    SetText(L"txt_begin_date_msg", maintenance.start_time);
    SetText(L"txt_end_date_msg", open_ended ? LoadString(Text::MaintenanceEndUnknown) : maintenance.end_time);
    if (open_ended)
        MarkAll(L"txt_end_date_msg", kGrey);

    if (maintenance.reason.empty())
        return;

    ShowChild(L"img_extra_bullet_content");
    ShowChild(L"txt_reason_msg");
    if (auto* reason = FindChild<CRichTextCtrl>(L"txt_reason_content_msg"))
    {
        reason->SetText(maintenance.reason);
        reason->Show(true);
        reason->FitWindowToText();
    }
}

void ExtraPaneRecoverNotice::SetGame(const std::wstring& name)
{
    SetText(L"txt_searching_fail", Format(LoadString(Text::RecoverGameNotFound), name));
    Mark(L"txt_searching_fail", name, kHighlight);
}

void ExtraPaneRecoverNotice::OnClick(std::wstring_view button)
{
    if (button == L"btn_searching_game")
        OnConfirm();
    else
        CExtraPane::OnClick(button);
}

void ExtraPaneRecoverConfirm::SetFolder(const std::wstring& game_name, const std::wstring& folder)
{
    SetText(L"txt_searching_success", Format(LoadString(Text::RecoverGameFound), game_name));
    Mark(L"txt_searching_success", game_name, kHighlight);
    SetText(L"txt_download_folder", folder);
}

void ExtraPaneRecoverConfirm::OnClick(std::wstring_view button)
{
    search_again_ = button == L"btn_searching_folder";
    if (button == L"btn_recover_confirm")
        OnConfirm();
    else if (button == L"btn_recover_cancel" || search_again_)
        OnCancel();
    else
        CExtraPane::OnClick(button);
}

} // namespace qel

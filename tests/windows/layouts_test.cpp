/*
 * Loads the skin's layouts in two languages and checks that the controls which the panes look up
 * by name are there and of the right class. kLayouts pairs a layout with groups of names, and Of
 * gives each group its class check. The test opens a layout in a BareFrame, splits the names and
 * lets Find walk to each control. A name that a pane newly asks for has to be added to the table,
 * or its absence goes unnoticed.
 */
#include "windows/windows_fixture.h"

#include "foundation/text/encoding.h"
#include "foundation/text/strings.h"
#include "ui/controls/button_ctrl.h"
#include "ui/controls/check_ctrl.h"
#include "ui/controls/html_ctrl.h"
#include "ui/controls/image_ctrl.h"
#include "ui/controls/qel_main_progress_ctrl.h"
#include "ui/controls/qel_progress_ctrl.h"
#include "ui/controls/region_ctrl.h"
#include "ui/controls/rich_text_ctrl.h"
#include "ui/controls/text_ctrl.h"

namespace qel::test {
namespace {

// One class and the controls that must belong to it. The names are separated by single spaces, and
// a slash leads to a child, as in btn_install_folder/txt_enabled. The view owns no text, so it has
// to point at something lasting, such as a literal.
struct Needed
{
    // A plain function pointer, so that checks for different classes fit into one vector.
    bool (*is_of_class)(const CControl*);
    std::wstring_view names;
};

template <typename Control>
Needed Of(std::wstring_view names)
{
    // The lambda captures nothing and so converts to the function pointer. dynamic_cast also
    // accepts derived classes, and gives null for a null control, so a missing control fails just
    // like one of the wrong class.
    return {[](const CControl* control) { return dynamic_cast<const Control*>(control) != nullptr; }, names};
}

// Shared by two layouts. It has to stay above kLayouts, which copies it while being initialised:
// within a file, that happens in the order of definition.
const std::vector<Needed> kCountdown = {Of<CTextCtrl>(L"txt_second"), Of<CCheckCtrl>(L"chk_dontopen"),
                                        Of<CButtonCtrl>(L"btn_close btn_confirm")};

// Adjacent literals are joined into one list, so each piece but the last must end with a space, or
// two names would run together. The webview_only_pane entry asks just for CControl, so there a
// control of any class will do.
const std::pair<std::wstring_view, std::vector<Needed>> kLayouts[] = {
    {kBox,
     {Of<CHtmlCtrl>(L"html_msg html_error_msg"), Of<CImageCtrl>(L"ico_error"),
      Of<CButtonCtrl>(L"btn_close btn_confirm_only btn_confirm btn_cancel btn_yes btn_no btn_redirection_page "
                      L"btn_game_start btn_game_close btn_black_yes btn_green_no")}},
    {kFolderPane,
     {Of<CButtonCtrl>(L"btn_close btn_confirm btn_cancel btn_recover_mode btn_install_folder btn_download_folder "
                      L"btn_help download_help_img_layer/btn_layer_close"),
      Of<CTextCtrl>(L"txt_install_folder txt_download_folder txt_download_folder_msg "
                    L"btn_install_folder/txt_enabled btn_install_folder/txt_disabled chk_install_vint/txt_chk"),
      Of<CRichTextCtrl>(L"rtxt_install_space_tooltip rtxt_download_space_tooltip"),
      Of<CImageCtrl>(L"img_enough_install_space_icon img_not_enough_install_space_warning img_download_extra_bullet "
                     L"img_enough_download_space_icon img_not_enough_download_space_warning"),
      Of<CRegionCtrl>(L"rgn_download_folder rgn_install_vint"), Of<CCheckCtrl>(L"chk_install_vint")}},
    {L"qel_pane_hddlack",
     {Of<CButtonCtrl>(L"btn_close btn_confirm"),
      Of<CRichTextCtrl>(
          L"txt_size_caution txt_disk_lack_msg txt_drive_1 txt_drive_2 txt_drive_3 txt_drive_4 txt_drive_5 "
          L"txt_drive_1_size txt_drive_2_size txt_drive_3_size txt_drive_4_size txt_drive_5_size")}},
    {L"qel_pane_patch_drivelack",
     {Of<CButtonCtrl>(L"btn_close btn_confirm"),
      Of<CRichTextCtrl>(L"txt_size_caution txt_disk_lack_msg txt_drive_name_0 txt_drive_name_1 txt_lacked_drive_size_0 "
                        L"txt_lacked_drive_size_1")}},
    {kCodePane,
     {Of<CButtonCtrl>(L"btn_close btn_security_center btn_register_pc"), Of<CQelProgressCtrl>(L"progress"),
      Of<CTextCtrl>(L"txt_second"), Of<CRichTextCtrl>(L"txt_vopass_code text_zorun_otp_title_alert_message")}},
    {L"qel_pane_registeredpc", kCountdown},
    {L"qel_pane_vopass_complete", kCountdown},
    {L"qel_pane_game_maintenance",
     {Of<CButtonCtrl>(L"btn_close btn_confirm"), Of<CImageCtrl>(L"img_extra_bullet_content"),
      Of<CRichTextCtrl>(L"txt_maintenance_msg1 txt_begin_date_msg txt_end_date_msg txt_reason_msg "
                        L"txt_reason_content_msg txt_notice_msg")}},
    {L"qel_pane_recover_notice",
     {Of<CButtonCtrl>(L"btn_close btn_cancel btn_searching_game"), Of<CRichTextCtrl>(L"txt_searching_fail")}},
    {L"qel_pane_recover_confirm",
     {Of<CButtonCtrl>(L"btn_close btn_recover_confirm btn_recover_cancel btn_searching_folder"),
      Of<CRichTextCtrl>(L"txt_searching_success"), Of<CTextCtrl>(L"txt_download_folder")}},
    {L"qel_pane_spec_warning",
     {Of<CButtonCtrl>(L"btn_close btn_ignore_and_continue btn_cancel btn_service_page"), Of<CHtmlCtrl>(L"html_msg"),
      Of<CRichTextCtrl>(L"txt_spec_warning_msg")}},
    {L"qel_pane_policyterms",
     {Of<CButtonCtrl>(L"btn_close btn_stipulation_agree btn_stipulation_cancel"), Of<CHtmlCtrl>(L"html_stipulation"),
      Of<CRichTextCtrl>(L"text_stipulation_qel_message")}},
    {L"qel_pane_otp_alert",
     {Of<CButtonCtrl>(L"btn_close btn_setting_change btn_alert_confirm"), Of<CHtmlCtrl>(L"html_alert_message"),
      Of<CRichTextCtrl>(L"txt_alert_message_restriction txt_alert_message_suggestion")}},
    {L"qel_pane_execution_token_error_alert",
     {Of<CButtonCtrl>(L"btn_close btn_alert_confirm"),
      Of<CRichTextCtrl>(L"text_execution_token_error_message_main text_execution_token_error_message_bracket")}},
    {L"qel_pane_game_restriction_alert",
     {Of<CButtonCtrl>(L"btn_close btn_confirm_only btn_self_certification"), Of<CHtmlCtrl>(L"html_error_msg")}},
    {kMainPane,
     {Of<CButtonCtrl>(L"btn_close btn_minimize btn_start btn_cancel btn_close_2"), Of<CHtmlCtrl>(L"html_main"),
      Of<CRichTextCtrl>(L"txt_headermsg txt_percentage txt_size txt_completemsg"),
      Of<CQelMainProgressCtrl>(L"progress_insttotal"),
      Of<CImageCtrl>(L"install_complete_logo progress_insttotal/progress_bar progress_insttotal/progress_slide")}},
    {kMiniPane,
     {Of<CButtonCtrl>(L"btn_close btn_minimize"), Of<CRichTextCtrl>(L"txt_headermsg txt_size txt_completemsg"),
      Of<CQelProgressCtrl>(L"progress_tab")}},
    {L"webview_only_pane", {Of<CControl>(L"html_main")}},
};

// Opens a layout in a plain CPane, so that the layout is tested by itself, without the code of the
// pane that normally uses it. The test keeps the frame alive for as long as it looks at the
// controls.
class BareFrame : public CBaseFrame
{
public:
    const CControl* Load(std::wstring_view layout) { return Open<CPane>(nullptr, Text::NoticeTitle, layout, {}); }
};

// Goes down one level for each name. Once a step finds nothing, control stays null and the rest of
// the path is passed over. A null start is accepted too, so a layout that doesn't load fails on
// all its names instead of crashing.
const CControl* Find(const CControl* control, std::wstring_view path)
{
    for (const std::wstring_view name : Split(path, L'/'))
        control = control ? control->FindChild(name) : nullptr;
    return control;
}

using Layouts = InEachLanguage;
// The language is also the last part of the test's name, where GoogleTest allows only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(In, Layouts, testing::Values("en", "ko"), [](const auto& test) { return test.param; });

// A pane passes over a control that is missing or of another class, so nothing else would tell.
TEST_P(Layouts, HaveEveryControlThatTheirPanesName)
{
    for (const auto& [layout, needs] : kLayouts)
    {
        // A new frame for each layout, so that no control of the previous one can be found by
        // mistake.
        BareFrame frame;
        const CControl* pane = frame.Load(layout);
        for (const Needed& needed : needs)
        {
            // EXPECT lets the loop go on after a miss, so a single run lists all the missing
            // controls with their layouts.
            for (const std::wstring_view name : Split(needed.names, L' '))
                EXPECT_TRUE(needed.is_of_class(Find(pane, name))) << ToUtf8String(layout) << ": " << ToUtf8String(name);
        }
    }
}

} // namespace
} // namespace qel::test

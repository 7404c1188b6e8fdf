#include "ui/toolkit.h"

#include "foundation/base/module.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "ui/controls/blend_button_ctrl.h"
#include "ui/controls/check_ctrl.h"
#include "ui/controls/html_ctrl.h"
#include "ui/controls/list_ctrl.h"
#include "ui/controls/progress_ctrl.h"
#include "ui/controls/qel_edit_ctrl.h"
#include "ui/controls/qel_game_logo_ctrl.h"
#include "ui/controls/qel_main_progress_ctrl.h"
#include "ui/controls/qel_progress_ctrl.h"
#include "ui/controls/region_ctrl.h"
#include "ui/controls/rich_text_ctrl.h"
#include "ui/controls/text_button_ctrl.h"
#include "ui/core/anchor_ctrl.h"
#include "ui/core/gdiplus.h"
#include "ui/core/grip_ctrl.h"
#include "ui/core/pane.h"
#include "ui/core/resource_manager.h"

namespace qel {
namespace {

struct Keyword
{
    const wchar_t* text;
    ControlCreator creator;
};

constexpr Keyword kGeneralControls[] = {
    {L"anchor", CControlCreator<CAnchorCtrl>},
    {L"grip", CControlCreator<CGripCtrl>},
    {L"image", CControlCreator<CImageCtrl>},
    {L"aniimage", CControlCreator<CAniImageCtrl>},
    {L"button", CControlCreator<CButtonCtrl>},
    {L"region", CControlCreator<CRegionCtrl>},
    {L"text", CControlCreator<CTextCtrl>},
    {L"progress", CControlCreator<CProgressCtrl>},
    {L"check", CControlCreator<CCheckCtrl>},
    {L"textbutton", CControlCreator<CTextButtonCtrl>},
    {L"pane", CControlCreator<CPane>},
    {L"html", CControlCreator<CHtmlCtrl>},
    {L"blendbutton", CControlCreator<CBlendButtonCtrl>},
    {L"richtext", CControlCreator<CRichTextCtrl>},
    {L"scrollpane", CControlCreator<CScrollPaneCtrl>},
    {L"list", CControlCreator<CListCtrl>},
    {L"listscroll", CControlCreator<CListScrollCtrl>},
    {L"listitem", CControlCreator<CListItemCtrl>},
    {L"listitemcontainer", CControlCreator<CListItemContainerCtrl>},
    {L"listtitle", CControlCreator<CListTitleCtrl>},
};

constexpr Keyword kLauncherControls[] = {
    {L"qeltextbutton", CControlCreator<CQelTextButtonCtrl>},
    {L"qelprogress", CControlCreator<CQelProgressCtrl>},
    {L"qeledit", CControlCreator<CQelEditCtrl>},
    {L"qelmainprogress", CControlCreator<CQelMainProgressCtrl>},
    {L"qelgamelogo", CControlCreator<CQelGameLogoCtrl>},
};

void Register(std::span<const Keyword> keywords)
{
    for (const Keyword& keyword : keywords)
        CRSCManager::GetInstance().RegisterCreator(keyword.text, keyword.creator);
}

} // namespace

void InitControlEngine()
{
    // Never shut down: the shared images live as long as the process.
    static ULONG_PTR gdiplus_token = 0;
    if (gdiplus_token == 0)
    {
        const Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&gdiplus_token, &input, nullptr);
    }

    Register(kGeneralControls);
}

void LoadControlResource(HMODULE resource_library)
{
    CRSCManager& manager = CRSCManager::GetInstance();
    if (manager.LoadArchive(resource_library))
        manager.LoadSharedControls();
}

void SetDefaultFontFace(std::wstring face)
{
    CRSCManager::GetInstance().SetDefaultFontFace(std::move(face));
}

void RegisterLauncherControls()
{
    Register(kLauncherControls);
}

void StartSkin()
{
    InitControlEngine();
    RegisterLauncherControls();
    if (const HMODULE library = CLocaleManager::GetInstance().GetResourceModule())
        LoadControlResource(library);
    SetDefaultFontFace(LoadString(Text::FontFace));
}

bool IsDesktopCompositionEnabled()
{
    static const auto query =
        FindExport<HRESULT(WINAPI*)(BOOL*)>(LoadSystemLibrary(L"dwmapi.dll"), "DwmIsCompositionEnabled");
    BOOL enabled = FALSE;
    return query && SUCCEEDED(query(&enabled)) && enabled;
}

} // namespace qel

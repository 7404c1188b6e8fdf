// Shows a layout of the resource library beside it: the one that the command line names, or every control there is.

#include "gallery_window.h"

#include "foundation/base/com.h"
#include "foundation/text/strings.h"
#include "foundation/window/message_loop.h"
#include "ui/controls/qel_game_logo_ctrl.h"
#include "ui/controls/qel_main_progress_ctrl.h"
#include "ui/controls/qel_progress_ctrl.h"
#include "ui/controls/rich_text_ctrl.h"
#include "ui/core/resource_manager.h"

namespace qel {
namespace {

class GalleryPane : public CPane
{
public:
    /// Gives the controls that only code can fill something to show.
    void Populate()
    {
        if (auto* bar = FindChild<CQelMainProgressCtrl>(L"main_progress"))
            bar->SetPos(CQelMainProgressCtrl::kFull * 2 / 3);
        if (auto* bar = FindChild<CQelProgressCtrl>(L"small_progress"))
            bar->SetPos(CQelProgressCtrl::kFull * 2 / 3);
        if (auto* logo = FindChild<CQelGameLogoCtrl>(L"logo"))
            logo->SetPicture(Picture(CRSCManager::GetInstance().OpenFile(L"quarters.png")));
        if (auto* text = FindChild<CRichTextCtrl>(L"rich"))
        {
            const size_t bar = text->GetText().find(L'|');
            text->SetRangeBold(0, bar);
            text->SetRangeColor(bar + 1, text->GetText().size(), kHighlight);
        }
    }

    void OnEvent(ControlEvent event, CControl& sender, uint32_t parameter) override
    {
        CPane::OnEvent(event, sender, parameter);
        const bool escape = event == ControlEvent::KeyDown && LOWORD(parameter) == VK_ESCAPE;
        if (escape || (event == ControlEvent::Click && sender.Name() == L"btn_close"))
            PostMessageW(FrameWindow(), WM_CLOSE, 0, 0);
    }
};

bool ShowLayout(std::wstring_view layout)
{
    GalleryWindow window;
    if (!StartToolkit() || !window.Open())
        return false;

    auto& pane = window.View().Engine().Add<GalleryPane>();
    if (!pane.Load(layout.empty() ? L"gallery" : layout))
        return false;

    pane.Populate();
    pane.Show(true);
    SetFocus(window.View().Handle());
    RunMessageLoop([&] { return !window.Handle(); });
    return true;
}

} // namespace
} // namespace qel

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t* command_line, int)
{
    const qel::ComApartment ole{qel::ComApartment::WithOle{}};
    return qel::ShowLayout(qel::Trim(command_line)) ? EXIT_SUCCESS : EXIT_FAILURE;
}

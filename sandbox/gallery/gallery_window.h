#pragma once

#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "ui/core/pane.h"
#include "ui/core/view.h"
#include "ui/toolkit.h"

namespace qel {

/// Starts the toolkit on the resource library beside the program.
inline bool StartToolkit()
{
    CLocaleManager& locale = CLocaleManager::GetInstance();
    if (!locale.Initialize(L"KR", CLocaleManager::Source::Local))
        return false;

    InitControlEngine();
    RegisterLauncherControls();
    LoadControlResource(locale.GetResourceModule());
    SetDefaultFontFace(LoadString(Text::FontFace));
    return true;
}

/// The least that can show a layout: a window without a border, filled by a view.
class GalleryWindow : public Window
{
public:
    ~GalleryWindow() override { Destroy(); }

    [[nodiscard]] bool Open(DWORD style = WS_VISIBLE)
    {
        constexpr POINT kPosition{100, 100};
        constexpr SIZE kSize{200, 100};
        return Create({.name = L"QelGallery"},
                      {.style = WS_POPUP | WS_CLIPCHILDREN | style, .position = kPosition, .size = kSize}) &&
               view_.Create(Handle());
    }

    CView& View() { return view_; }

protected:
    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        if (message.id == WM_SIZE && view_.Handle())
            PlaceWindow(view_.Handle(), ClientRect(Handle()));
        return kNotHandled;
    }

private:
    CView view_;
};

} // namespace qel

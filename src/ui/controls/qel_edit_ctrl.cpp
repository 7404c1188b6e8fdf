#include "ui/controls/qel_edit_ctrl.h"

#include "foundation/base/module.h"
#include "foundation/text/strings.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel {
namespace {

constexpr int kFontHeight = 12;
constexpr WPARAM kMaxLength = 32;

} // namespace

HWND CQelEditCtrl::EditWindow() const
{
    return IsChild(ViewWindow(), edit_) ? edit_ : nullptr;
}

void CQelEditCtrl::OnCreate(const CCtrlResInfo* description)
{
    CControl::OnCreate(description);
    if (!description)
        return;

    LOGFONTW font{.lfHeight = kFontHeight, .lfCharSet = HANGEUL_CHARSET};
    CopyToField(font.lfFaceName, LoadString(Text::FontFace));
    font_.Reset(CreateFontIndirectW(&font));

    const Rect rect = GetRect();
    edit_ = CreateWindowExW(0, L"EDIT", nullptr, WS_CHILD | WS_VISIBLE | ES_PASSWORD, rect.x, rect.y, rect.width,
                            rect.height, ViewWindow(), nullptr, OwnModule(), nullptr);
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
    SendMessageW(edit_, EM_SETLIMITTEXT, kMaxLength, 0);
}

void CQelEditCtrl::OnDestroy()
{
    // The window must not outlive the font that it draws with.
    if (const HWND edit = EditWindow())
        DestroyWindow(edit);
    edit_ = nullptr;
    font_.Reset();
}

void CQelEditCtrl::OnDraw(Canvas&, const Rect&)
{
    if (const HWND edit = EditWindow())
        UpdateWindow(edit);
}

} // namespace qel

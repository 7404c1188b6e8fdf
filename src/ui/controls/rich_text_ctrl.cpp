#include "ui/controls/rich_text_ctrl.h"

#include "foundation/text/strings.h"
#include "ui/controls/text_services.h"
#include "ui/core/resource_manager.h"

namespace qel {
namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kFitMargin = 10;
/// Brings the text to where a "text" control of the same rectangle has it.
constexpr Point kNudge{2, -2};

TextDefaults ReadDefaults(const CCtrlResInfo& description)
{
    TextDefaults defaults;
    CHARFORMATW& character = defaults.character;
    character.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_FACE | CFM_COLOR | CFM_SIZE;
    character.dwEffects = description.GetBits(
        L"font_style",
        {{L"bold", CFE_BOLD}, {L"italic", CFE_ITALIC}, {L"underline", CFE_UNDERLINE}, {L"strikeout", CFE_STRIKEOUT}});
    character.yHeight = description.GetLength(L"font_size") * kTwipsPerPixel;
    character.crTextColor = ToColorRef(description.GetHex(L"font_color"));
    character.bCharSet = DEFAULT_CHARSET;
    CopyToField(character.szFaceName, CRSCManager::GetInstance().FontFaceOf(description));

    defaults.paragraph.dwMask = PFM_ALIGNMENT;
    defaults.paragraph.wAlignment =
        description.GetChoice<WORD>(L"halign", {{L"right", PFA_RIGHT}, {L"center", PFA_CENTER}}, PFA_LEFT);
    defaults.background = description.GetHex(L"bg_color", kClearWhite);
    return defaults;
}

} // namespace

CRichTextCtrl::CRichTextCtrl() = default;
CRichTextCtrl::~CRichTextCtrl() = default;

bool CRichTextCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    padding_ = {description.GetLength(L"hpadding"), description.GetLength(L"vpadding")};
    services_ = TextServices::Create(ReadDefaults(description));
    SetText(description.InitialText());
    return true;
}

bool CRichTextCtrl::SetText(std::wstring text)
{
    text_ = std::move(text);
    return services_ && services_->SetText(text_);
}

long CRichTextCtrl::ToPosition(size_t index) const
{
    return static_cast<long>(ReplaceAll(std::wstring_view(text_).substr(0, index), L"\r\n", L"\r").size());
}

bool CRichTextCtrl::SetRangeColor(size_t first, size_t limit, COLORREF color)
{
    return services_ && services_->SetColor(ToPosition(first), ToPosition(limit), color);
}

bool CRichTextCtrl::SetRangeBold(size_t first, size_t limit)
{
    return services_ && services_->SetBold(ToPosition(first), ToPosition(limit));
}

void CRichTextCtrl::OnDraw(Canvas& canvas, const Rect& visible)
{
    if (services_)
        services_->Draw(canvas, GetRect().Inset(padding_.width, padding_.height).Moved(kNudge), visible);
}

void CRichTextCtrl::RedrawNow()
{
    const HWND window = ViewWindow();
    const std::unique_ptr<Canvas> canvas = Canvas::Create(GetRect());
    if (!window || !services_ || !canvas)
        return;

    canvas->Clear(kRedrawBackground);
    if (IsVisible())
        OnDraw(*canvas, canvas->Area());

    const HDC dc = GetDC(window);
    canvas->CopyTo(dc, canvas->Area());
    ReleaseDC(window, dc);
}

std::optional<Size> CRichTextCtrl::GetNaturalSize(int width) const
{
    return services_ ? services_->Measure(width) : std::nullopt;
}

void CRichTextCtrl::FitWindowToText()
{
    const HWND frame = FrameWindow();
    const std::optional<Size> text = GetNaturalSize(GetRect().width);
    if (!frame || !text)
        return;

    const Rect rect = WindowRect(frame);
    SetWindowPos(frame, nullptr, 0, 0, rect.width, rect.height + text->height + kFitMargin, SWP_NOMOVE | SWP_NOZORDER);
}

} // namespace qel

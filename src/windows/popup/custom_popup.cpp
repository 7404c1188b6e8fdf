#include "windows/popup/custom_popup.h"

#include "foundation/base/enums.h"
#include "foundation/base/shared_tables.h"
#include "foundation/process/shell.h"
#include "foundation/text/display.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "foundation/window/message_loop.h"
#include "foundation/window/window.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "ui/core/geometry.h"
#include "ui/html/html_parser.h"
#include "windows/popup/custom_popup_graphics.h"

namespace qel {
namespace {

enum class Kind
{
    Error,
    Message,
    PatchDiskLack,
    InstallDiskLack,
};

struct CustomPopupContent
{
    Kind kind = Kind::Message;
    std::wstring message{};
    std::wstring bold_part{}; ///< Of the message.
    std::wstring code_text{};
    std::wstring link_url{};
    std::span<const DriveSpaceEntry> drives{};
};

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x999999, kHoverFace = 0x989898;
constexpr uint32_t kDriveBox = 0xF8F9FA, kDriveSize = 0xFF0014;

constexpr float kTextSize = 15, kLabelSize = 14, kLineHeight = 19.5f, kCornerRadius = 5;
constexpr int kGrowthPerLine = 19, kMessageTop = 40, kMessageMargin = 30, kCodeAboveButton = 43;
constexpr int kDriveBoxTop = 109, kDriveBoxWidth = 400, kDriveBoxHeight = 70, kDriveBoxPadding = 20;
constexpr int kButtonBottomMargin = 25;
constexpr Size kButtonSize{160, 45};

D2D1_RECT_F ToD2D(const Rect& rect)
{
    return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.EndX()),
            static_cast<float>(rect.EndY())};
}

void AppendPlainText(const std::vector<HtmlNode>& nodes, std::wstring& text)
{
    for (const HtmlNode& node : nodes)
    {
        const bool is_block = node.tag == L"center" || node.tag == L"div" || node.tag == L"p";
        if (node.tag == L"br" || (is_block && !text.empty() && text.back() != L'\n'))
            text += L'\n';
        text += node.text;
        AppendPlainText(node.children, text);
    }
}

class CustomPopup : private Window
{
public:
    explicit CustomPopup(CustomPopupContent content) : content_(std::move(content))
    {
        content_.drives = content_.drives.first(std::min(content_.drives.size(), kMostListedDrives));
    }

    bool Run(HWND owner)
    {
        owner_ = owner;
        if (!graphics_.Initialize(GetFontFilePath(FontHome::CommonDataFolder)) || !CreatePopupWindow())
            return false;

        owner_was_enabled_ = IsWindow(owner) && !EnableWindow(owner, FALSE);
        CenterWindow(Handle(), owner);
        ShowWindow(Handle(), SW_SHOW);
        RunMessageLoop([this] { return !Handle(); });
        ClosePopup();
        return true;
    }

private:
    bool CreatePopupWindow()
    {
        for (const DWRITE_FONT_WEIGHT weight : {DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_WEIGHT_BOLD})
        {
            if (!graphics_.GetTextFormat(weight, kTextSize) || !graphics_.GetTextFormat(weight, kLabelSize))
                return false;
        }

        const PopupSize usual = kCustomPopupSizes.at(ToNumber(content_.kind));
        size_ = {usual.width, usual.height};
        const std::optional<int> extra_lines = CountExtraLines();
        if (!extra_lines)
            return false;
        size_.height += kGrowthPerLine * *extra_lines;

        constexpr DWORD kStyle = WS_POPUP | WS_BORDER;
        RECT outer = Rect::At({}, size_).ToRECT();
        AdjustWindowRect(&outer, kStyle, FALSE);
        if (!Create({.name = L"{E2886C69-98BE-4F15-B0F9-1AC95A180929}",
                     .style = CS_HREDRAW | CS_VREDRAW,
                     .cursor = LoadCursorW(nullptr, IDC_ARROW)},
                    {.parent = owner_,
                     .style = kStyle,
                     .position = {},
                     .size = {outer.right - outer.left, outer.bottom - outer.top}}))
            return false;

        target_ = graphics_.CreateRenderTarget(Handle(),
                                               {static_cast<UINT32>(size_.width), static_cast<UINT32>(size_.height)});
        return static_cast<bool>(target_);
    }

    /// Beyond those that the kind's usual size has room for, wrapped ones included, so that no text runs into the
    /// button. Empty when text can't be set at all.
    std::optional<int> CountExtraLines()
    {
        const auto message = LayOut(content_.message, MessageRect(), DWRITE_FONT_WEIGHT_NORMAL);
        DWRITE_TEXT_METRICS metrics{};
        if (!message || FAILED(message->GetMetrics(&metrics)))
            return std::nullopt;

        const auto lines = static_cast<int>(metrics.lineCount);
        if (content_.kind == Kind::Error)
            return std::max(lines - 1, 0);
        return std::max(content_.kind == Kind::Message ? lines - 2 : static_cast<int>(content_.drives.size()) - 1, 0);
    }

    Rect MessageRect() const { return Rect::At({0, kMessageTop}, size_).Inset(kMessageMargin, 0); }

    Rect ButtonRect() const
    {
        return Rect::At(
            {(size_.width - kButtonSize.width) / 2, size_.height - kButtonBottomMargin - kButtonSize.height},
            kButtonSize);
    }

    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        const bool on_button = ButtonRect().Contains(MessagePoint(message.lparam));
        switch (message.id)
        {
        case WM_PAINT:
            Paint();
            ValidateRect(Handle(), nullptr);
            return 0;
        case WM_CLOSE:
            ClosePopup();
            return 0;
        case WM_KEYDOWN:
            if (message.wparam == VK_RETURN)
                PressButton();
            return 0;
        case WM_LBUTTONDOWN:
            SetCapture(Handle());
            pressed_ = on_button;
            return 0;
        case WM_LBUTTONUP:
            ReleaseCapture();
            if (std::exchange(pressed_, false) && on_button)
                PressButton();
            return 0;
        case WM_MOUSEMOVE:
            if (std::exchange(hovered_, on_button) != on_button)
                RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            return 0;
        default:
            return kNotHandled;
        }
    }

    void PressButton() const
    {
        if (content_.kind == Kind::Error)
            ShellOpen(content_.link_url);
        PostMessageW(Handle(), WM_CLOSE, 0, 0);
    }

    void ClosePopup()
    {
        if (std::exchange(owner_was_enabled_, false))
            EnableWindow(owner_, TRUE);
        target_.Reset();
        Destroy();
    }

    void Paint()
    {
        if (!target_)
            return;

        const D2D1_COLOR_F background = D2D1::ColorF(kWhite);
        target_->BeginDraw();
        target_->Clear(&background);
        PaintMessage();
        if (!content_.drives.empty())
            PaintDrives();
        PaintButton();
        target_->EndDraw();
    }

    void PaintMessage()
    {
        const Rect area = MessageRect();
        const auto message = LayOut(content_.message, area, DWRITE_FONT_WEIGHT_NORMAL);
        if (const size_t at = content_.message.find(content_.bold_part); message && at != std::wstring::npos)
            message->SetFontWeight(DWRITE_FONT_WEIGHT_BOLD,
                                   {static_cast<UINT32>(at), static_cast<UINT32>(content_.bold_part.size())});
        Draw(message, area, kBlack);

        const Rect code_area{0, ButtonRect().y - kCodeAboveButton, size_.width, size_.height};
        Draw(LayOut(content_.code_text, code_area, DWRITE_FONT_WEIGHT_NORMAL), code_area, kGrey);
    }

    void PaintDrives()
    {
        const auto growth = static_cast<int>(kLineHeight * static_cast<float>(content_.drives.size() - 1));
        const Rect box{(size_.width - kDriveBoxWidth) / 2, kDriveBoxTop, kDriveBoxWidth, kDriveBoxHeight + growth};
        Fill(box, kDriveBox);

        const Text size_format = content_.kind == Kind::PatchDiskLack ? Text::PopupSizeLacking : Text::PopupSizeFree;
        std::wstring names, sizes;
        for (const DriveSpaceEntry& entry : content_.drives)
        {
            names += Format(LoadString(Text::PopupDrive), entry.drive) + L"\r\n";
            sizes += Format(LoadString(size_format), FormatByteSize(entry.bytes)) + L"\r\n";
        }

        const Rect area = box.Inset(kDriveBoxPadding, kDriveBoxPadding);
        Draw(LayOut(names, area, DWRITE_FONT_WEIGHT_BOLD, kTextSize, DWRITE_TEXT_ALIGNMENT_LEADING), area, kBlack);
        Draw(LayOut(sizes, area, DWRITE_FONT_WEIGHT_BOLD, kTextSize, DWRITE_TEXT_ALIGNMENT_TRAILING), area, kDriveSize);
    }

    void PaintButton()
    {
        const Rect button = ButtonRect();
        Fill(button, kGrey);
        Fill(button.Inset(1, 1), hovered_ ? kHoverFace : kWhite);

        const auto label = LayOut(LoadString(content_.kind == Kind::Error ? Text::PopupShowSolution : Text::PopupOk),
                                  button, hovered_ ? DWRITE_FONT_WEIGHT_NORMAL : DWRITE_FONT_WEIGHT_BOLD, kLabelSize);
        if (label)
            label->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
        Draw(label, button, hovered_ ? kWhite : kBlack);
    }

    ComPtr<IDWriteTextLayout> LayOut(std::wstring_view text, const Rect& area, DWRITE_FONT_WEIGHT weight,
                                     float size = kTextSize,
                                     DWRITE_TEXT_ALIGNMENT alignment = DWRITE_TEXT_ALIGNMENT_CENTER)
    {
        IDWriteTextFormat* format = graphics_.GetTextFormat(weight, size);
        if (!format)
            return {};

        auto layout =
            graphics_.CreateTextLayout(text, format, {static_cast<float>(area.width), static_cast<float>(area.height)});
        if (layout)
            layout->SetTextAlignment(alignment);
        return layout;
    }

    ComPtr<ID2D1SolidColorBrush> MakeBrush(uint32_t rgb) const
    {
        ComPtr<ID2D1SolidColorBrush> brush;
        target_->CreateSolidColorBrush(D2D1::ColorF(rgb), brush.Put());
        return brush;
    }

    void Fill(const Rect& area, uint32_t rgb) const
    {
        const D2D1_ROUNDED_RECT shape{ToD2D(area), kCornerRadius, kCornerRadius};
        if (const auto brush = MakeBrush(rgb))
            target_->FillRoundedRectangle(&shape, brush.Get());
    }

    void Draw(const ComPtr<IDWriteTextLayout>& text, const Rect& area, uint32_t rgb) const
    {
        if (const auto brush = MakeBrush(rgb); brush && text)
            target_->DrawTextLayout({ToD2D(area).left, ToD2D(area).top}, text.Get(), brush.Get());
    }

    CustomPopupContent content_;
    CustomPopupGraphics graphics_;
    ComPtr<ID2D1HwndRenderTarget> target_;
    Size size_;
    HWND owner_ = nullptr;
    bool owner_was_enabled_ = false;
    bool pressed_ = false;
    bool hovered_ = false;
};

} // namespace

bool ShowCustomPopupError(HWND owner, const std::wstring& message, const std::wstring& code_text,
                          const std::wstring& help_url)
{
    return CustomPopup({.kind = Kind::Error, .message = message, .code_text = code_text, .link_url = help_url})
        .Run(owner);
}

bool ShowCustomPopupMessage(HWND owner, std::wstring_view html)
{
    std::wstring text;
    AppendPlainText(ParseHtml(ReplaceAll(html, L"\r\n", L"<br>")), text);
    return CustomPopup({.kind = Kind::Message, .message = text}).Run(owner);
}

bool ShowCustomPopupPatchDiskLack(HWND owner, std::span<const DriveSpaceEntry> lacking)
{
    return CustomPopup(
               {.kind = Kind::PatchDiskLack, .message = LoadString(Text::PopupPatchNeedsSpace), .drives = lacking})
        .Run(owner);
}

bool ShowCustomPopupInstallDiskLack(HWND owner, uint64_t required, std::span<const DriveSpaceEntry> free_space)
{
    const std::wstring size = FormatByteSize(required);
    const std::wstring message = Format(LoadString(Text::PopupInstallNeedsSpace), size);
    return CustomPopup({.kind = Kind::InstallDiskLack, .message = message, .bold_part = size, .drives = free_space})
        .Run(owner);
}

} // namespace qel

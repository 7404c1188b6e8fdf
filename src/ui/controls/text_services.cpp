#include "ui/controls/text_services.h"

#include "foundation/base/module.h"

#include <imm.h>
#include <textserv.h>
#include <tom.h>

namespace qel {
namespace {

constexpr IID kTextServicesId{0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
constexpr IID kTextHostId{0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
constexpr IID kTextDocumentId{0x8CC497C0, 0xA1DF, 0x11CE, {0x80, 0x98, 0x00, 0xAA, 0x00, 0x47, 0xBE, 0x5D}};

constexpr DWORD kMaxLength = 65535;
constexpr DWORD kProperties = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP;
constexpr COLORREF kColorBits = 0x00FFFFFF;

template <typename Out, typename Value>
HRESULT Give(Out* out, Value value)
{
    if (!out)
        return E_UNEXPECTED;
    *out = value;
    return S_OK;
}

} // namespace

/// What the services ask of the place where they live: formats and colours, and nothing that an editor would need.
class TextServices::Host final : public ITextHost
{
public:
    explicit Host(const TextDefaults& text_defaults) : defaults(text_defaults) {}

    bool IsOpaque() const { return Alpha(defaults.background) != 0; }

    const TextDefaults defaults;
    /// Where the text was last drawn, and the colour that it was drawn over.
    Rect bounds{0, 0, kMaxCoordinate, kMaxCoordinate};
    Argb backdrop = kOpaqueWhite;

    // It lives as long as its owner, so it doesn't count references.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = id == IID_IUnknown || id == kTextHostId ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }

    // Wine's rich edit wraps text as it is set, and needs a device and a width for that.
    HDC TxGetDC() override { return measuring_dc_.Get(); }
    INT TxReleaseDC(HDC) override { return TRUE; }
    HRESULT TxGetClientRect(LPRECT rect) override { return Give(rect, bounds.ToRECT()); }

    HRESULT TxGetViewInset(LPRECT inset) override { return Give(inset, RECT{}); }
    HRESULT TxGetCharFormat(const CHARFORMATW** format) override { return Give(format, &defaults.character); }
    HRESULT TxGetParaFormat(const PARAFORMAT** format) override { return Give(format, &defaults.paragraph); }
    HRESULT TxGetMaxLength(DWORD* length) override { return Give(length, kMaxLength); }
    HRESULT TxGetScrollBars(DWORD* bars) override { return Give(bars, 0u); }
    HRESULT TxGetSelectionBarWidth(LONG* width) override { return Give(width, 0); }
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override { return Give(bits, mask & kProperties); }

    HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override
    {
        return Give(style, IsOpaque() ? TXTBACK_OPAQUE : TXTBACK_TRANSPARENT);
    }

    COLORREF TxGetSysColor(int index) override
    {
        return index == COLOR_WINDOW ? ToColorRef(IsOpaque() ? defaults.background : backdrop) : GetSysColor(index);
    }

    BOOL TxShowScrollBar(INT, BOOL) override { return FALSE; }
    BOOL TxEnableScrollBar(INT, INT) override { return FALSE; }
    BOOL TxSetScrollRange(INT, LONG, INT, BOOL) override { return FALSE; }
    BOOL TxSetScrollPos(INT, INT, BOOL) override { return FALSE; }
    BOOL TxCreateCaret(HBITMAP, INT, INT) override { return FALSE; }
    BOOL TxShowCaret(BOOL) override { return FALSE; }
    BOOL TxSetCaretPos(INT, INT) override { return FALSE; }
    BOOL TxSetTimer(UINT, UINT) override { return FALSE; }
    BOOL TxScreenToClient(LPPOINT) override { return FALSE; }
    BOOL TxClientToScreen(LPPOINT) override { return FALSE; }
    HIMC TxImmGetContext() override { return nullptr; }

    void TxInvalidateRect(LPCRECT, BOOL) override {}
    void TxViewChange(BOOL) override {}
    void TxKillTimer(UINT) override {}
    void TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override {}
    void TxSetCapture(BOOL) override {}
    void TxSetFocus() override {}
    void TxSetCursor(HCURSOR, BOOL) override {}
    void TxImmReleaseContext(HIMC) override {}

    HRESULT TxActivate(LONG*) override { return E_NOTIMPL; }
    HRESULT TxDeactivate(LONG) override { return E_NOTIMPL; }
    HRESULT TxGetPasswordChar(wchar_t*) override { return E_NOTIMPL; }
    HRESULT TxGetAcceleratorPos(LONG*) override { return E_NOTIMPL; }
    HRESULT TxGetExtent(LPSIZEL) override { return E_NOTIMPL; }
    HRESULT OnTxCharFormatChange(const CHARFORMATW*) override { return E_NOTIMPL; }
    HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return E_NOTIMPL; }
    HRESULT TxNotify(DWORD, void*) override { return E_NOTIMPL; }

private:
    UniqueDc measuring_dc_{CreateCompatibleDC(nullptr)};
};

TextServices::TextServices(const TextDefaults& defaults) : host_(std::make_unique<Host>(defaults)) {}
TextServices::~TextServices() = default;

std::unique_ptr<TextServices> TextServices::Create(const TextDefaults& defaults)
{
    static const auto create =
        FindExport<PCreateTextServices>(LoadSystemLibrary(L"riched20.dll"), "CreateTextServices");

    auto made = std::make_unique<TextServices>(defaults);
    ComPtr<IUnknown> object;
    if (!create || FAILED(create(nullptr, made->host_.get(), object.Put())))
        return nullptr;

    made->services_ = object.As<ITextServices>(kTextServicesId);
    made->document_ = object.As<ITextDocument>(kTextDocumentId);
    return made->services_ ? std::move(made) : nullptr;
}

bool TextServices::SetText(const std::wstring& text)
{
    if (FAILED(services_->TxSetText(text.c_str())))
        return false;

    // New text takes after the text that it replaces, ranges and all.
    CHARFORMATW character = host_->defaults.character;
    LRESULT ignored = 0;
    services_->TxSendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&character), &ignored);
    return true;
}

ComPtr<ITextFont> TextServices::FontOf(long first, long limit) const
{
    ComPtr<ITextRange> range;
    ComPtr<ITextFont> font;
    if (document_ && SUCCEEDED(document_->Range(first, limit, range.Put())))
        range->GetFont(font.Put());
    return font;
}

bool TextServices::SetColor(long first, long limit, COLORREF color)
{
    const ComPtr<ITextFont> font = FontOf(first, limit);
    if (font)
        font->SetForeColor(static_cast<long>(color & kColorBits));
    return static_cast<bool>(font);
}

bool TextServices::SetBold(long first, long limit)
{
    const ComPtr<ITextFont> font = FontOf(first, limit);
    if (!font)
        return false;

    font->SetBold(tomTrue);
    font->SetUnderline(tomNone);
    font->SetItalic(tomFalse);
    font->SetStrikeThrough(tomFalse);
    return true;
}

void TextServices::Draw(Canvas& canvas, const Rect& bounds, const Rect& visible)
{
    // Wine paints the window colour even behind transparent text. It is given the colour that is there anyway, for the
    // glyphs' edges to blend with, and the canvas takes the rest back.
    host_->bounds = bounds;
    host_->backdrop = canvas.Pixel(visible.Origin()).value_or(kOpaqueWhite);

    const RECTL target{bounds.x, bounds.y, bounds.EndX(), bounds.EndY()};
    const auto draw = [&](HDC dc) {
        services_->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &target, nullptr, nullptr, nullptr, 0,
                          TXTVIEW_ACTIVE);
    };
    canvas.DrawWithGdi(visible, draw, host_->IsOpaque() ? std::nullopt : std::optional(host_->backdrop));
}

std::optional<Size> TextServices::Measure(int width)
{
    const SIZEL unscaled{-1, -1};
    LONG natural_width = width;
    LONG natural_height = 0;
    if (FAILED(services_->TxGetNaturalSize(DVASPECT_CONTENT, host_->TxGetDC(), nullptr, nullptr, TXTNS_FITTOCONTENT,
                                           &unscaled, &natural_width, &natural_height)))
        return std::nullopt;
    return Size{natural_width, natural_height};
}

} // namespace qel

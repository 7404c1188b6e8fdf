#pragma once

#include "foundation/base/com.h"

#include <d2d1.h>
#include <dwrite.h>
#include <map>
#include <string>

namespace qel {

/// The popup's Direct2D and DirectWrite objects, and the publisher's typeface.
class CustomPopupGraphics
{
public:
    /// Takes an installed copy of the typeface, else the one in `font_file`, else the skin's face.
    /// False when either library is missing.
    bool Initialize(const std::wstring& font_file);

    /// Centred, with lines 1.3 times its size apart. Null on failure; it stays this object's.
    IDWriteTextFormat* GetTextFormat(DWRITE_FONT_WEIGHT weight, float size);

    ComPtr<IDWriteTextLayout> CreateTextLayout(std::wstring_view text, IDWriteTextFormat* format,
                                               D2D1_SIZE_F size) const;

    /// At 96 DPI, so that its units are the window's pixels.
    ComPtr<ID2D1HwndRenderTarget> CreateRenderTarget(HWND window, D2D1_SIZE_U size) const;

private:
    std::wstring FindInstalledFamily() const;

    ComPtr<ID2D1Factory> d2d_factory_;
    ComPtr<IDWriteFactory> write_factory_;
    ComPtr<IDWriteFontCollection> font_collection_;
    std::wstring family_name_;
    std::map<std::pair<DWRITE_FONT_WEIGHT, float>, ComPtr<IDWriteTextFormat>> text_formats_;
};

} // namespace qel

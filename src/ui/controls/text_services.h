#pragma once

#include "foundation/base/com.h"
#include "ui/core/canvas.h"

#include <richedit.h>

#include <string>

struct ITextDocument;
struct ITextFont;
class ITextServices;

namespace qel {

struct TextDefaults
{
    CHARFORMATW character{sizeof(CHARFORMATW)};
    PARAFORMAT paragraph{sizeof(PARAFORMAT)};
    /// Drawn opaque unless its alpha is 0.
    Argb background = kClearWhite;
};

/// The system's rich edit without a window, as far as it takes to show text.
class TextServices
{
public:
    /// Null when the system has none.
    static std::unique_ptr<TextServices> Create(const TextDefaults& defaults);

    explicit TextServices(const TextDefaults& defaults);
    ~TextServices();

    bool SetText(const std::wstring& text);
    bool SetColor(long first, long limit, COLORREF color);
    bool SetBold(long first, long limit);

    void Draw(Canvas& canvas, const Rect& bounds, const Rect& visible);
    std::optional<Size> Measure(int width);

private:
    class Host;

    ComPtr<ITextFont> FontOf(long first, long limit) const;

    /// Declared first: the services call it until they are released.
    std::unique_ptr<Host> host_;
    ComPtr<ITextServices> services_;
    ComPtr<ITextDocument> document_;
};

} // namespace qel

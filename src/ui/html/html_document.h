#pragma once

#include "foundation/window/window.h"
#include "ui/core/geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace qel {

/// An element of a page. It must not outlive its document, and is of no use once another page has been loaded.
class HtmlElement
{
public:
    virtual ~HtmlElement() = default;

    /// Text from outside goes through `EscapeHtml` first.
    virtual bool SetInnerHtml(const std::wstring& html) = 0;
    virtual bool SetAttribute(const std::wstring& name, const std::wstring& value) = 0;
    /// The room that a block or a table takes as the page is laid out now.
    virtual Size OffsetSize() = 0;
};

/// A child window that shows one page at a time.
class HtmlDocument : public Window
{
public:
    /// Told each time that a whole page has been loaded.
    using CompleteHandler = std::function<void(HtmlDocument&)>;

    /// Makes the window, hidden.
    [[nodiscard]] virtual bool Open(HWND parent, const Rect& rect) = 0;

    /// Takes a whole address (see page_address.h). True when loading has begun; it may have ended too.
    virtual bool Navigate(const std::wstring& address) = 0;
    virtual bool Write(const std::wstring& html) = 0;

    /// Null when the page has no element with that id.
    virtual std::unique_ptr<HtmlElement> GetHtmlElementById(const std::wstring& id) = 0;

protected:
    explicit HtmlDocument(CompleteHandler on_complete) : on_complete_(std::move(on_complete)) {}

    bool CreateHost(const wchar_t* class_name, HWND parent, const Rect& rect)
    {
        return Create({.name = class_name, .cursor = LoadCursorW(nullptr, IDC_ARROW)},
                      {.parent = parent,
                       .style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                       .position = {rect.x, rect.y},
                       .size = {rect.width, rect.height}});
    }

    /// The handler may destroy this document: nothing may follow the call.
    void ReportComplete()
    {
        const CompleteHandler handler = on_complete_;
        handler(*this);
    }

private:
    CompleteHandler on_complete_;
};

} // namespace qel

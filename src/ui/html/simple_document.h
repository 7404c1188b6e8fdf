#pragma once

#include "ui/html/html_document.h"
#include "ui/html/page_download.h"

namespace qel {

/// Our own view of a page: text, images and simple tables (docs/skins.md), and never a script.
/// A page of the resource library is complete before `Navigate` returns; one from the web follows when it has arrived.
class SimpleDocument final : public HtmlDocument
{
public:
    explicit SimpleDocument(CompleteHandler on_complete) : HtmlDocument(std::move(on_complete)) {}

    bool Open(HWND parent, const Rect& rect) override { return CreateHost(L"QelPage", parent, rect); }
    bool Navigate(const std::wstring& address) override;
    bool Write(const std::wstring& html) override;
    std::unique_ptr<HtmlElement> GetHtmlElementById(const std::wstring& id) override;

    /// At the window's present width.
    const PageLayout& Layout();

protected:
    MessageResult ProcessWindowMessage(const WindowMessage& message) override;

private:
    class Element;

    void ShowPage(DownloadedPage page);
    void OnDownloaded();
    void OnChanged();
    void OnPaint();
    /// Where the link at that point leads, if it is one that may be opened.
    std::optional<std::wstring> LinkAt(Point at);

    std::wstring address_;
    HtmlNode root_;
    PagePainter painter_;
    /// These two are made when they are needed, and dropped when the page or the window changes.
    std::optional<PageLayout> layout_;
    std::unique_ptr<Canvas> picture_;
    std::optional<std::wstring> pressed_link_;
    std::optional<PageDownload> download_;
};

} // namespace qel

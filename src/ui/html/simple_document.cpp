#include "ui/html/simple_document.h"

#include "foundation/process/shell.h"
#include "foundation/text/strings.h"
#include "ui/html/page_address.h"

namespace qel {
namespace {

constexpr UINT kDownloadedMessage = WM_USER;

} // namespace

/// Finds its node anew each time, since changing one element may replace another.
class SimpleDocument::Element final : public HtmlElement
{
public:
    Element(SimpleDocument& document, std::wstring id) : document_(document), id_(std::move(id)) {}

    bool SetInnerHtml(const std::wstring& html) override
    {
        return Change([&](HtmlNode& node) { node.children = ParseHtml(html); });
    }

    bool SetAttribute(const std::wstring& name, const std::wstring& value) override
    {
        return Change([&](HtmlNode& node) { node.attributes.insert_or_assign(ToLower(name), value); });
    }

    Size OffsetSize() override
    {
        const auto& sizes = document_.Layout().sizes;
        const auto found = sizes.find(document_.root_.FindById(id_));
        return found == sizes.end() ? Size() : found->second;
    }

private:
    bool Change(const std::function<void(HtmlNode&)>& change)
    {
        HtmlNode* node = document_.root_.FindById(id_);
        if (!node)
            return false;

        change(*node);
        document_.OnChanged();
        return true;
    }

    SimpleDocument& document_;
    std::wstring id_;
};

bool SimpleDocument::Navigate(const std::wstring& address)
{
    if (!Handle())
        return false;

    if (IsWebAddress(address))
    {
        address_ = address;
        download_.emplace(address, Handle(), kDownloadedMessage);
        return true;
    }

    const ByteView page = ReadResourceAddress(address);
    return (!page.empty() || address == kBlankAddress) && Write(DecodePage(page));
}

bool SimpleDocument::Write(const std::wstring& html)
{
    if (!Handle())
        return false;

    address_.clear();
    ShowPage({.root = {.children = ParseHtml(html)}});
    return true;
}

void SimpleDocument::OnDownloaded()
{
    // The message may be that of a download which another has since replaced.
    if (DownloadedPage* page = download_ ? download_->Result() : nullptr)
        ShowPage(std::move(*page));
}

void SimpleDocument::ShowPage(DownloadedPage page)
{
    download_.reset();
    root_ = std::move(page.root);
    painter_ = PagePainter(page.images);
    OnChanged();
    ReportComplete();
}

std::unique_ptr<HtmlElement> SimpleDocument::GetHtmlElementById(const std::wstring& id)
{
    return root_.FindById(id) ? std::make_unique<Element>(*this, id) : nullptr;
}

void SimpleDocument::OnChanged()
{
    layout_.reset();
    picture_.reset();
    if (Handle())
        InvalidateRect(Handle(), nullptr, FALSE);
}

const PageLayout& SimpleDocument::Layout()
{
    if (!layout_)
        layout_ = LayOutPage(root_, ClientRect(Handle()).width, painter_);
    return *layout_;
}

void SimpleDocument::OnPaint()
{
    if (!picture_ && (picture_ = Canvas::Create(ClientRect(Handle()))))
        painter_.Paint(*picture_, Layout());

    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(Handle(), &paint);
    if (picture_)
        picture_->CopyTo(dc, Rect::From(paint.rcPaint));
    EndPaint(Handle(), &paint);
}

std::optional<std::wstring> SimpleDocument::LinkAt(Point at)
{
    for (const PageFragment& fragment : Layout().fragments)
    {
        if (!fragment.link.empty() && fragment.rect.Contains(at))
            return ResolveWebReference(address_, fragment.link);
    }
    return std::nullopt;
}

MessageResult SimpleDocument::ProcessWindowMessage(const WindowMessage& message)
{
    switch (message.id)
    {
    case kDownloadedMessage:
        OnDownloaded();
        return 0;
    case WM_DESTROY:
        download_.reset();
        return 0;
    case WM_SIZE:
        OnChanged();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, LinkAt(ToClient(Handle(), CursorPosition())) ? IDC_HAND : IDC_ARROW));
        return TRUE;
    case WM_LBUTTONDOWN:
        pressed_link_ = LinkAt(MessagePoint(message.lparam));
        return 0;
    case WM_LBUTTONUP:
        if (const auto link = std::exchange(pressed_link_, {}); link && link == LinkAt(MessagePoint(message.lparam)))
            ShellOpen(*link);
        return 0;
    default:
        return kNotHandled;
    }
}

} // namespace qel

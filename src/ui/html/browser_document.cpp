#include "ui/html/browser_document.h"

#include "foundation/base/unique.h"
#include "ui/html/browser_site.h"
#include "ui/html/page_address.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>

namespace qel {
namespace {

constexpr IID kDocumentEventsId{0x3050F613, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
constexpr auto kDragStartEvent = static_cast<DISPID>(0x8001000B);

UniqueBstr ToBstr(std::wstring_view text)
{
    return UniqueBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

void SetText(VARIANT& variant, std::wstring_view text)
{
    variant.vt = VT_BSTR;
    variant.bstrVal = ToBstr(text).Release();
}

/// Hands an object's events to a function, for as long as it lives itself.
class EventConnection
{
public:
    /// The arguments come last first, as in `DISPPARAMS`. The result may be null.
    using Handler = std::function<void(DISPID event, std::span<VARIANT> arguments, VARIANT* result)>;

    template <typename Source>
    EventConnection(const ComPtr<Source>& source, REFIID events_id, Handler handler)
        : sink_(MakeComObject<Sink>(events_id, std::move(handler)))
    {
        const auto container = source.template As<IConnectionPointContainer>();
        if (container && SUCCEEDED(container->FindConnectionPoint(events_id, point_.Put())))
            point_->Advise(sink_.Get(), &cookie_);
    }

    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;

    ~EventConnection()
    {
        // The source may hold on to the sink, but never again reaches the handler's owner.
        sink_->handler = nullptr;
        if (cookie_ != 0)
            point_->Unadvise(cookie_);
    }

private:
    class Sink final : public ComObject<IDispatch>
    {
    public:
        Sink(REFIID events_id, Handler on_event) : handler(std::move(on_event)), events_id_(events_id) {}

        STDMETHODIMP QueryInterface(REFIID id, void** object) override
        {
            return ComObject::QueryInterface(id == events_id_ ? IID_IDispatch : id, object);
        }

        STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

        STDMETHODIMP Invoke(DISPID event, REFIID, LCID, WORD, DISPPARAMS* call, VARIANT* result, EXCEPINFO*,
                            UINT*) override
        {
            // A copy, since the handler may end the connection.
            if (const Handler running = handler; running && call)
                running(event, {call->rgvarg, call->cArgs}, result);
            return S_OK;
        }

        Handler handler;

    private:
        IID events_id_;
    };

    ComPtr<Sink> sink_;
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

class BrowserElement final : public HtmlElement
{
public:
    explicit BrowserElement(ComPtr<IHTMLElement> element) : element_(std::move(element)) {}

    bool SetInnerHtml(const std::wstring& html) override
    {
        return SUCCEEDED(element_->put_innerHTML(ToBstr(html).Get()));
    }

    bool SetAttribute(const std::wstring& name, const std::wstring& value) override
    {
        constexpr LONG kRespectCase = 1;
        Variant text;
        SetText(text, value);
        return SUCCEEDED(element_->setAttribute(ToBstr(name).Get(), text, kRespectCase));
    }

    Size OffsetSize() override
    {
        LONG width = 0;
        LONG height = 0;
        element_->get_offsetWidth(&width);
        element_->get_offsetHeight(&height);
        return {width, height};
    }

private:
    ComPtr<IHTMLElement> element_;
};

/// Nothing can be dragged out of a page.
void OnDocumentEvent(DISPID event, std::span<VARIANT>, VARIANT* result)
{
    if (event == kDragStartEvent && result)
    {
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_FALSE;
    }
}

class BrowserDocument final : public HtmlDocument
{
public:
    explicit BrowserDocument(CompleteHandler on_complete) : HtmlDocument(std::move(on_complete)) {}
    ~BrowserDocument() override { Destroy(); }

    bool Open(HWND parent, const Rect& rect) override
    {
        if (!CreateHost(L"QelBrowser", parent, rect))
            return false;

        object_ = ComPtr<IOleObject>::Create(CLSID_WebBrowser);
        browser_ = object_.As<IWebBrowser2>();
        const ComPtr<BrowserSite> site = MakeComObject<BrowserSite>(Handle());
        const RECT area = ClientRect(Handle()).ToRECT();
        if (!browser_ || FAILED(object_->SetClientSite(site.Get())) ||
            FAILED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, Handle(), &area)))
            return false;

        browser_events_.emplace(browser_, DIID_DWebBrowserEvents2, std::bind_front(&BrowserDocument::OnEvent, this));
        browser_->put_Resizable(VARIANT_FALSE);
        browser_->put_RegisterAsDropTarget(VARIANT_FALSE);
        return true;
    }

    bool Navigate(const std::wstring& address) override
    {
        document_events_.reset();
        Variant none;
        return browser_ && SUCCEEDED(browser_->Navigate(ToBstr(address).Get(), &none, &none, &none, &none));
    }

    bool Write(const std::wstring& html) override
    {
        const auto document = Navigate(std::wstring(kBlankAddress)) ? Document() : ComPtr<IHTMLDocument2>();
        if (!document)
            return false;

        Variant text;
        SetText(text, html);
        Variant lines;
        lines.vt = VT_ARRAY | VT_VARIANT;
        lines.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
        LONG first = 0;
        return SUCCEEDED(SafeArrayPutElement(lines.parray, &first, &text)) && SUCCEEDED(document->write(lines.parray));
    }

    std::unique_ptr<HtmlElement> GetHtmlElementById(const std::wstring& id) override
    {
        const ComPtr<IHTMLDocument2> document = Document();
        ComPtr<IHTMLElementCollection> all;
        if (!document || FAILED(document->get_all(all.Put())) || !all)
            return nullptr;

        Variant name;
        SetText(name, id);
        ComPtr<IDispatch> found;
        all->item(name, Variant(), found.Put());
        ComPtr<IHTMLElement> element = found.As<IHTMLElement>();
        return element ? std::make_unique<BrowserElement>(std::move(element)) : nullptr;
    }

protected:
    MessageResult ProcessWindowMessage(const WindowMessage& message) override
    {
        if (message.id == WM_SIZE)
            FillHost();
        else if (message.id == WM_DESTROY)
            CloseBrowser();
        return kNotHandled;
    }

private:
    ComPtr<IHTMLDocument2> Document() const
    {
        ComPtr<IDispatch> document;
        if (browser_)
            browser_->get_Document(document.Put());
        return document.As<IHTMLDocument2>();
    }

    void FillHost() const
    {
        const RECT area = ClientRect(Handle()).ToRECT();
        if (const auto in_place = object_.As<IOleInPlaceObject>())
            in_place->SetObjectRects(&area, &area);
    }

    void CloseBrowser()
    {
        document_events_.reset();
        browser_events_.reset();
        browser_.Reset();
        if (const ComPtr<IOleObject> object = std::move(object_))
        {
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
    }

    void OnEvent(DISPID event, std::span<VARIANT> arguments, VARIANT*)
    {
        if (arguments.size() != 2)
            return;

        if (event == DISPID_DOCUMENTCOMPLETE && arguments[1].vt == VT_DISPATCH)
            OnDocumentComplete(ComPtr<IDispatch>(arguments[1].pdispVal));
        else if (event == DISPID_WINDOWCLOSING && arguments[0].vt == (VT_BOOL | VT_BYREF) && arguments[0].pboolVal)
            *arguments[0].pboolVal = VARIANT_FALSE;
    }

    void OnDocumentComplete(const ComPtr<IDispatch>& window)
    {
        // Each frame of a page reports too.
        if (window.As<IUnknown>().Get() != browser_.As<IUnknown>().Get())
            return;

        document_events_.emplace(Document(), kDocumentEventsId, OnDocumentEvent);
        ReportComplete();
    }

    ComPtr<IOleObject> object_;
    ComPtr<IWebBrowser2> browser_;
    std::optional<EventConnection> browser_events_;
    std::optional<EventConnection> document_events_;
};

} // namespace

bool HasSystemHtmlEngine()
{
    // No import library of this toolchain defines `CLSID_HTMLDocument`.
    return static_cast<bool>(ComPtr<IHTMLDocument2>::Create(__uuidof(HTMLDocument)));
}

std::unique_ptr<HtmlDocument> MakeBrowserDocument(HtmlDocument::CompleteHandler on_complete)
{
    return std::make_unique<BrowserDocument>(std::move(on_complete));
}

} // namespace qel

#include "ui/html/browser_site.h"

namespace qel {

STDMETHODIMP BrowserSite::QueryInterface(REFIID id, void** object)
{
    if (id == IID_IOleWindow)
        return ComObject::QueryInterface(IID_IOleInPlaceSite, object);
    if (id == IID_IOleInPlaceUIWindow)
        return ComObject::QueryInterface(IID_IOleInPlaceFrame, object);
    return ComObject::QueryInterface(id, object);
}

STDMETHODIMP BrowserSite::GetContainer(IOleContainer** container)
{
    *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP BrowserSite::GetWindow(HWND* window)
{
    *window = host_;
    return S_OK;
}

STDMETHODIMP BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                           LPRECT clip, LPOLEINPLACEFRAMEINFO frame_info)
{
    *frame = ComPtr<IOleInPlaceFrame>(this).Detach();
    *document = nullptr;
    GetClientRect(host_, position);
    *clip = *position;
    *frame_info = {.cb = frame_info->cb, .hwndFrame = GetAncestor(host_, GA_ROOT)};
    return S_OK;
}

STDMETHODIMP BrowserSite::GetHostInfo(DOCHOSTUIINFO* info)
{
    if (!info)
        return E_UNEXPECTED;

    info->dwFlags = DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_THEME;
    return S_OK;
}

STDMETHODIMP BrowserSite::ShowContextMenu(DWORD menu, POINT*, IUnknown*, IDispatch*)
{
    return menu == CONTEXT_MENU_TEXTSELECT ? S_OK : S_FALSE;
}

} // namespace qel

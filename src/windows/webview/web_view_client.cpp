#include "windows/webview/web_view_client.h"

#include "foundation/base/enums.h"
#include "foundation/process/shell.h"
#include "foundation/window/question.h"
#include "ui/core/geometry.h"
#include "ui/html/page_address.h"

namespace qel {
namespace {

/// A C callback that calls `Method` of the client that is its context.
template <auto Method, typename... Arguments>
auto Forward(void* client, Arguments... arguments)
{
    return (static_cast<WebViewClient*>(client)->*Method)(arguments...);
}

void CenterWindowOnMonitor(HWND window)
{
    MONITORINFO monitor{sizeof(monitor)};
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return;

    const RECT& screen = monitor.rcMonitor;
    const Rect client = ClientRect(window);
    SetWindowPos(window, nullptr, (screen.left + screen.right - client.width) / 2,
                 (screen.top + screen.bottom - client.height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

} // namespace

WebViewApp::WebViewApp(const QELBrowserRuntime& runtime, std::wstring subprocess_path)
    : runtime_(runtime), subprocess_path_(std::move(subprocess_path)),
      settings_{subprocess_path_.c_str(), FALSE, this, [](void* app, const wchar_t* type, QELBrowserCommandLine* line) {
                    static_cast<WebViewApp*>(app)->OnBeforeCommandLineProcessing(type, line);
                }}
{
}

void WebViewApp::OnBeforeCommandLineProcessing(std::wstring_view process_type,
                                               QELBrowserCommandLine* command_line) const
{
    // Without a cache folder, the shader cache would land in the current one.
    constexpr wchar_t kNoShaderCache[] = L"disable-gpu-shader-disk-cache";
    if (process_type.empty() && !runtime_.has_switch(command_line, L"cache-path") &&
        !runtime_.has_switch(command_line, kNoShaderCache))
        runtime_.append_switch(command_line, kNoShaderCache);
}

WebViewClient::WebViewClient(const QELBrowserRuntime& runtime, HWND parent)
    : runtime_(runtime),
      parent_(parent), callbacks_{this,
                                  Forward<&WebViewClient::OnAfterCreated, QELBrowser*>,
                                  Forward<&WebViewClient::OnBeforeClose>,
                                  Forward<&WebViewClient::OnLoadingStateChange, BOOL>,
                                  Forward<&WebViewClient::OnProcessMessageReceived, const wchar_t*, int, int>,
                                  Forward<&WebViewClient::OnBeforePopup, const wchar_t*>,
                                  Forward<&WebViewClient::OnPreKeyEvent, const MSG*>,
                                  Forward<&WebViewClient::OnBeforeContextMenu, QELBrowserMenu*>}
{
}

void WebViewClient::SendToPage(const std::wstring& event, const std::wstring& json)
{
    const std::scoped_lock lock(lock_);
    if (browser_)
        runtime_.send_process_message(browser_, L"callback", event.c_str(), json.c_str());
}

void WebViewClient::CloseBrowser()
{
    const std::scoped_lock lock(lock_);
    closing_ = true;
    if (browser_)
        runtime_.close_browser(browser_);
}

void WebViewClient::OnAfterCreated(QELBrowser* browser)
{
    SetWindowPos(runtime_.get_window(browser), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    const std::scoped_lock lock(lock_);
    browser_ = browser;
    if (closing_)
        runtime_.close_browser(browser);
}

void WebViewClient::OnBeforeClose()
{
    {
        const std::scoped_lock lock(lock_);
        browser_ = nullptr;
    }
    runtime_.quit_message_loop();
}

void WebViewClient::OnLoadingStateChange(BOOL loading)
{
    if (!loading)
        first_load_.Set();
}

BOOL WebViewClient::OnProcessMessageReceived(const wchar_t* name, int first, int second)
{
    const std::wstring_view request = name;
    if (const HWND frame = GetParent(parent_); frame && request == L"close")
        PostMessageW(frame, WM_CLOSE, ToNumber(Answer::Cancel), 0);
    else if (frame && browser_ && request == L"resize")
        Resize(first, second);
    return request == L"close" || request == L"resize";
}

void WebViewClient::Resize(int width, int height) const
{
    HWND outermost = nullptr;
    for (HWND window = runtime_.get_window(browser_); IsWindow(window); window = GetParent(window))
    {
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        outermost = window;
    }
    if (outermost)
        CenterWindowOnMonitor(outermost);
}

BOOL WebViewClient::OnBeforePopup(const wchar_t* url)
{
    // The shell would just as soon run a program that a page names.
    if (const std::optional<std::wstring> address = IsWebAddress(url) ? ResolveWebReference(url, url) : std::nullopt)
        ShellOpen(*address);
    return TRUE;
}

BOOL WebViewClient::OnPreKeyEvent(const MSG* message)
{
    if (message)
        PostMessageW(parent_, message->message, message->wParam, message->lParam);
    return message != nullptr;
}

void WebViewClient::OnBeforeContextMenu(QELBrowserMenu* menu)
{
    runtime_.clear_menu(menu);
}

} // namespace qel

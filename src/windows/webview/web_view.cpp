#include "windows/webview/web_view.h"

#include "foundation/base/module.h"
#include "foundation/base/tick_counter.h"
#include "foundation/files/file_system.h"
#include "foundation/system/os_version.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "windows/webview/web_view_client.h"

namespace qel {
namespace {

constexpr const wchar_t* kRenderProgram = kWebViewRenderFileName;
constexpr Milliseconds kFirstLoadPatience = 30s;

/// Null when it is missing or won't load. It is never unloaded: a browser leaves threads behind.
const QELBrowserRuntime* LoadWebViewRuntime(const std::wstring& folder)
{
    if (!FileExists(JoinPath(folder, kRenderProgram)))
        return nullptr;

    const HMODULE library =
        LoadLibraryExW(JoinPath(folder, L"QELBrowser.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const auto get_runtime = FindExport<QELGetBrowserRuntimeFunction>(library, "QELGetBrowserRuntime");
    return get_runtime ? get_runtime() : nullptr;
}

/// Whether the first of `handles` was signalled. Meanwhile it serves what other threads send to this one's windows, as
/// the browser's does when it makes, sizes or destroys its child window. Posted messages stay in the queue.
bool WaitServingSentMessages(std::initializer_list<HANDLE> handles, Milliseconds timeout)
{
    const auto count = static_cast<DWORD>(handles.size());
    for (const CTickCounter clock;;)
    {
        MSG ignored;
        PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);

        const DWORD wait_time = ToWaitTime(timeout == kForever ? kForever : timeout - clock.Elapsed());
        const DWORD result = MsgWaitForMultipleObjects(count, handles.begin(), FALSE, wait_time, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + count)
            return result == WAIT_OBJECT_0;
    }
}

} // namespace

WebView::WebView() = default;

WebView::~WebView()
{
    Close();
}

bool WebView::Start(HWND parent, const Rect& place, const std::wstring& url)
{
    const std::optional<std::wstring> folder = GetWebViewFolder();
    const QELBrowserRuntime* runtime = folder && IsWindows7OrLater() ? LoadWebViewRuntime(*folder) : nullptr;
    if (!runtime)
        return false;

    client_ = std::make_unique<WebViewClient>(*runtime, parent);
    const auto run_browser = [=, this, area = place.ToRECT()] {
        const WebViewApp app(*runtime, JoinPath(*folder, kRenderProgram));
        if (!runtime->initialize(app.Settings()))
            return;

        constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP;
        if (runtime->create_browser(parent, kStyle, &area, url.c_str(), client_->Callbacks()))
            runtime->run_message_loop();
        runtime->shutdown();
    };
    return thread_.Start(run_browser) &&
           WaitServingSentMessages({client_->FirstLoad().Handle(), thread_.Handle()}, kFirstLoadPatience);
}

void WebView::SendToPage(const std::wstring& event, const std::wstring& json)
{
    if (client_)
        client_->SendToPage(event, json);
}

void WebView::Close()
{
    if (!thread_.Handle())
        return;

    client_->CloseBrowser();
    WaitServingSentMessages({thread_.Handle()}, kForever);
    thread_.Join();
}

} // namespace qel

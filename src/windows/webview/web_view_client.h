#pragma once

#include "foundation/base/event.h"
#include "foundation/base/lock.h"
#include "qel/browser_runtime.h"

#include <string>

namespace qel {

/// Adjusts the runtime's own command line.
class WebViewApp
{
public:
    WebViewApp(const QELBrowserRuntime& runtime, std::wstring subprocess_path);
    WebViewApp(const WebViewApp&) = delete;
    WebViewApp& operator=(const WebViewApp&) = delete;

    const QELBrowserSettings* Settings() const { return &settings_; }

private:
    void OnBeforeCommandLineProcessing(std::wstring_view process_type, QELBrowserCommandLine* command_line) const;

    const QELBrowserRuntime& runtime_;
    const std::wstring subprocess_path_;
    const QELBrowserSettings settings_;
};

/// Answers one browser's callbacks, on the browser's thread. Its public members are for any thread.
class WebViewClient
{
public:
    WebViewClient(const QELBrowserRuntime& runtime, HWND parent);

    const QELBrowserClient* Callbacks() const { return &callbacks_; }
    const Event& FirstLoad() const { return first_load_; }

    /// Does nothing while there is no browser.
    void SendToPage(const std::wstring& event, const std::wstring& json);

    /// Also closes a browser that is yet to come.
    void CloseBrowser();

private:
    void OnAfterCreated(QELBrowser* browser);
    void OnBeforeClose();
    void OnLoadingStateChange(BOOL loading);
    BOOL OnProcessMessageReceived(const wchar_t* name, int first, int second);
    BOOL OnBeforePopup(const wchar_t* url);
    BOOL OnPreKeyEvent(const MSG* message);
    void OnBeforeContextMenu(QELBrowserMenu* menu);

    void Resize(int width, int height) const;

    const QELBrowserRuntime& runtime_;
    const HWND parent_;
    const QELBrowserClient callbacks_;
    const Event first_load_;

    Mutex lock_;
    QELBrowser* browser_ = nullptr; // written only on the browser's thread, which so may read it without the lock
    bool closing_ = false;
};

} // namespace qel

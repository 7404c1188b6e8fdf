#pragma once

#include "foundation/base/thread.h"
#include "ui/core/geometry.h"

#include <memory>
#include <string>

namespace qel {

class WebViewClient;

/// One embedded browser, as a child window that runs on a thread of its own. It belongs to the thread of its parent.
class WebView
{
public:
    WebView();
    ~WebView();

    /// Waits for the first page to have loaded, or failed to. False without a working runtime. Call it once.
    bool Start(HWND parent, const Rect& place, const std::wstring& url);

    void SendToPage(const std::wstring& event, const std::wstring& json);

    /// Closes the browser and waits for its thread.
    void Close();

private:
    std::unique_ptr<WebViewClient> client_;
    Thread thread_;
};

} // namespace qel

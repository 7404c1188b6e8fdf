#pragma once

#include "foundation/base/thread.h"
#include "ui/html/page_painter.h"

#include <atomic>

namespace qel {

struct DownloadedPage
{
    HtmlNode root;
    PageImages images;
};

/// Fetches a web page and its images in the background. An address that is itself an image gives a page that shows it.
class PageDownload
{
public:
    /// Posts `message` to `window` at the end, however that came.
    PageDownload(std::wstring address, HWND window, UINT message);
    /// Cancels, which even a stalled transfer obeys at once.
    ~PageDownload() { cancel_.Set(); }

    /// Null until the end. A page that wasn't to be had is empty.
    DownloadedPage* Result() { return ended_ ? &page_ : nullptr; }

private:
    void Fetch(const std::wstring& address);
    void FetchImages(const HtmlNode& node, const std::wstring& base);

    DownloadedPage page_;
    std::atomic<bool> ended_ = false;
    Event cancel_;
    Thread worker_;
};

} // namespace qel

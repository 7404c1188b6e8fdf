#include "ui/html/page_download.h"

#include "foundation/net/remote_file.h"
#include "ui/html/page_address.h"

#include <algorithm>

namespace qel {
namespace {

constexpr size_t kMaxImages = 32;

bool IsImage(ByteView file)
{
    constexpr std::string_view kSignatures[] = {"\x89PNG", "\xFF\xD8\xFF", "GIF8"};
    return std::ranges::any_of(kSignatures, [&](std::string_view start) { return AsText(file).starts_with(start); });
}

} // namespace

PageDownload::PageDownload(std::wstring address, HWND window, UINT message)
{
    const auto end = [this, window, message] {
        ended_ = true;
        PostMessageW(window, message, 0, 0);
    };
    const bool started = worker_.Start([this, address = std::move(address), end] {
        Fetch(address);
        end();
    });
    if (!started)
        end();
}

void PageDownload::Fetch(const std::wstring& address)
{
    Bytes file = HttpGetBytes(address, {.cancel = cancel_.Handle()});
    if (IsImage(file))
    {
        page_.root.children.push_back({.tag = L"img", .attributes = {{L"src", address}}});
        page_.images.emplace(address, std::move(file));
    }
    else
    {
        page_.root.children = ParseHtml(DecodePage(file));
        FetchImages(page_.root, address);
    }
}

void PageDownload::FetchImages(const HtmlNode& node, const std::wstring& base)
{
    const std::wstring_view source = node.tag == L"img" ? node.Attribute(L"src") : std::wstring_view();
    if (!source.empty() && page_.images.size() < kMaxImages && !page_.images.contains(source))
    {
        if (const std::optional<std::wstring> address = ResolveWebReference(base, source))
            page_.images.emplace(source, HttpGetBytes(*address, {.cancel = cancel_.Handle()}));
    }

    for (const HtmlNode& child : node.children)
        FetchImages(child, base);
}

} // namespace qel

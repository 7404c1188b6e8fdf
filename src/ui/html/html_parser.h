#pragma once

#include "foundation/base/bytes.h"

#include <map>
#include <string>
#include <vector>

namespace qel {

/// An element, or a run of text.
struct HtmlNode
{
    /// In lower case, like the attributes' names. Empty for text.
    std::wstring tag;
    std::wstring text;
    std::map<std::wstring, std::wstring, std::less<>> attributes;
    std::vector<HtmlNode> children;

    /// Empty when absent.
    std::wstring_view Attribute(std::wstring_view name) const;
    HtmlNode* FindById(std::wstring_view id);
};

/// Makes a tree of any text, as browsers do. Entities are resolved; comments, scripts, style sheets and the title are
/// dropped, and so is whatever lies beyond a sensible length. Tags nested too deeply count as empty.
std::vector<HtmlNode> ParseHtml(std::wstring_view html);

/// A page's text: UTF-16 by its byte-order mark, else UTF-8, else in the system's code page.
std::wstring DecodePage(ByteView bytes);

} // namespace qel

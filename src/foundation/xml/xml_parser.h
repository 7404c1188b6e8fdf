#pragma once

#include "foundation/xml/xml_node.h"

namespace qel {

/// Reads the subset of XML that the publisher's services speak: a declaration, elements, double-quoted attributes,
/// text, comments and character references. It is lenient: a malformed attribute or child is dropped.
class CSimpleXmlParser
{
public:
    /// A document nested deeper than this is refused.
    static constexpr size_t kMaxDepth = 256;

    /// Replaces the tree by that of `document`, which ends at its first NUL and has no byte-order mark. It is in the
    /// ANSI code page unless its declaration holds "utf-8", in lower case. False when no root element could be read.
    [[nodiscard]] bool Parse(std::string_view document);

    /// Null unless the last parse succeeded.
    const CSimpleXmlNode* Root() const { return root_.get(); }

private:
    std::unique_ptr<CSimpleXmlNode> root_;
};

/// Replaces the five named and the numeric character references. Any other name makes the whole result empty; an "&"
/// that no ";" follows is ordinary text.
std::wstring DecodeXmlEntities(std::wstring_view text);

} // namespace qel

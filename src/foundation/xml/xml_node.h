#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

/// A document lacks a child that its reader insists on.
class CSimpleXmlException : public std::exception
{
public:
    explicit CSimpleXmlException(std::wstring message) : message_(std::move(message)) {}

    const std::wstring& Message() const { return message_; }
    const char* what() const noexcept override { return "missing XML element"; }

private:
    std::wstring message_;
};

struct CSimpleXmlAttribute
{
    std::wstring name;
    std::wstring value;
};

/// One element. Names are compared exactly, and a lookup finds the first match in document order.
class CSimpleXmlNode
{
public:
    explicit CSimpleXmlNode(std::wstring name) : name_(std::move(name)) {}
    CSimpleXmlNode(const CSimpleXmlNode&) = delete;
    CSimpleXmlNode& operator=(const CSimpleXmlNode&) = delete;

    const std::wstring& GetName() const { return name_; }

    /// The names from the root down, joined by dots.
    std::wstring GetPath() const;

    /// The last, in document order, of the element's own text runs and its children's texts.
    const std::wstring& GetText() const { return *text_; }

    /// Empty when there is no such attribute.
    const std::wstring& GetAttribute(std::wstring_view name) const;

    const std::vector<std::unique_ptr<CSimpleXmlNode>>& Children() const { return children_; }

    /// Null when there is no such child.
    const CSimpleXmlNode* FindChild(std::wstring_view name) const;

    /// Every child of that name.
    std::vector<const CSimpleXmlNode*> FindChildren(std::wstring_view name) const;

    /// These two throw `CSimpleXmlException` when there is no such child.
    const CSimpleXmlNode& GetChild(std::wstring_view name) const;
    const CSimpleXmlNode& GetChildAt(size_t index) const;

    /// The child's text becomes that of this element and its ancestors. Null is ignored.
    void AddChild(std::unique_ptr<CSimpleXmlNode> child);
    void AddAttribute(CSimpleXmlAttribute attribute);

    /// Also sets the text of every ancestor.
    void SetText(std::wstring text);

    /// The subtree, one tab deeper for each level and with nothing escaped, for debugging.
    std::wstring Dump(size_t indent = 0) const;

    /// Writes `Dump` to the standard output.
    void Print(size_t indent = 0) const;

private:
    // Shared, or a long text at the bottom of a deep document would be copied once for each level.
    using SharedText = std::shared_ptr<const std::wstring>;

    static const SharedText& EmptyText();
    void SetTextUpward(const SharedText& text);

    std::wstring name_;
    std::vector<std::unique_ptr<CSimpleXmlNode>> children_;
    std::vector<CSimpleXmlAttribute> attributes_;
    CSimpleXmlNode* parent_ = nullptr;
    SharedText text_ = EmptyText();
};

} // namespace qel

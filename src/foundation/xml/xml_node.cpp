#include "foundation/xml/xml_node.h"

#include "foundation/base/immortal.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"

#include <algorithm>
#include <cstdio>

namespace qel {

std::wstring CSimpleXmlNode::GetPath() const
{
    return parent_ ? Format(L"%s.%s", parent_->GetPath(), name_) : name_;
}

const std::wstring& CSimpleXmlNode::GetAttribute(std::wstring_view name) const
{
    const auto found = std::ranges::find(attributes_, name, &CSimpleXmlAttribute::name);
    return found != attributes_.end() ? found->value : *EmptyText();
}

const CSimpleXmlNode* CSimpleXmlNode::FindChild(std::wstring_view name) const
{
    const auto found = std::ranges::find(children_, name, &CSimpleXmlNode::name_);
    return found != children_.end() ? found->get() : nullptr;
}

std::vector<const CSimpleXmlNode*> CSimpleXmlNode::FindChildren(std::wstring_view name) const
{
    std::vector<const CSimpleXmlNode*> found;
    for (const auto& child : children_)
    {
        if (child->name_ == name)
            found.push_back(child.get());
    }
    return found;
}

const CSimpleXmlNode& CSimpleXmlNode::GetChild(std::wstring_view name) const
{
    if (const CSimpleXmlNode* child = FindChild(name))
        return *child;
    throw CSimpleXmlException(Format(L"%s.%s not exist!", GetPath(), name));
}

const CSimpleXmlNode& CSimpleXmlNode::GetChildAt(size_t index) const
{
    if (index < children_.size())
        return *children_[index];
    throw CSimpleXmlException(Format(L"%s[%d] is out of index!", GetPath(), index));
}

void CSimpleXmlNode::AddChild(std::unique_ptr<CSimpleXmlNode> child)
{
    if (!child)
        return;

    child->parent_ = this;
    SetTextUpward(child->text_);
    children_.push_back(std::move(child));
}

void CSimpleXmlNode::AddAttribute(CSimpleXmlAttribute attribute)
{
    attributes_.push_back(std::move(attribute));
}

void CSimpleXmlNode::SetText(std::wstring text)
{
    SetTextUpward(std::make_shared<const std::wstring>(std::move(text)));
}

std::wstring CSimpleXmlNode::Dump(size_t indent) const
{
    const std::wstring tabs(indent, L'\t');
    std::wstring dump = Format(L"%s<%s", tabs, name_);
    for (const CSimpleXmlAttribute& attribute : attributes_)
        dump += Format(L" %s=\"%s\"", attribute.name, attribute.value);
    dump += Format(L">\n%s%s\n", tabs, GetText());

    for (const auto& child : children_)
        dump += child->Dump(indent + 1);
    return dump + Format(L"%s</%s>\n", tabs, name_);
}

void CSimpleXmlNode::Print(size_t indent) const
{
    std::fputs(WideToAnsi(Dump(indent)).c_str(), stdout);
}

const CSimpleXmlNode::SharedText& CSimpleXmlNode::EmptyText()
{
    static const Immortal<SharedText> empty(std::make_shared<const std::wstring>());
    return *empty;
}

void CSimpleXmlNode::SetTextUpward(const SharedText& text)
{
    for (CSimpleXmlNode* node = this; node; node = node->parent_)
        node->text_ = text;
}

} // namespace qel

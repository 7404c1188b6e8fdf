#include "ui/core/description.h"

#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "ui/core/geometry.h"

#include <algorithm>
#include <cwchar>

namespace qel {
namespace {

constexpr uint16_t kClassId = 0x5249;
constexpr size_t kStringCapacity = 1024;
constexpr int kMaxDepth = 64;
constexpr size_t kMaxNodes = 65536;

// What the parts of a description take when all their strings are empty.
constexpr size_t kLeastAttributeSize = 2;
constexpr size_t kLeastDescriptionSize = 2 + 2 * sizeof(uint32_t);

} // namespace

CCtrlResInfo::CCtrlResInfo(std::wstring type, Attributes attributes, std::vector<CCtrlResInfo> children,
                           std::wstring text)
    : type_(std::move(type)), text_(std::move(text)), attributes_(std::move(attributes)), children_(std::move(children))
{
}

std::wstring_view CCtrlResInfo::GetAttribute(std::wstring_view name) const
{
    const auto found = attributes_.find(name);
    return found == attributes_.end() ? std::wstring_view() : found->second;
}

void CCtrlResInfo::SetAttribute(std::wstring name, std::wstring value)
{
    attributes_.insert_or_assign(std::move(name), std::move(value));
}

std::wstring CCtrlResInfo::GetLowered(std::wstring_view name) const
{
    return ToLower(GetAttribute(name));
}

int CCtrlResInfo::GetInt(std::wstring_view name, int fallback) const
{
    const std::wstring_view text = GetAttribute(name);
    return text.empty() ? fallback : LeadingInt(text);
}

int CCtrlResInfo::GetLength(std::wstring_view name, int fallback) const
{
    return ClampCoordinate(GetInt(name, fallback));
}

uint32_t CCtrlResInfo::GetHex(std::wstring_view name, uint32_t fallback) const
{
    const std::wstring text(GetAttribute(name));
    wchar_t* end = nullptr;
    const uint32_t value = std::wcstoul(text.c_str(), &end, kHexadecimal);
    return end == text.c_str() ? fallback : value;
}

bool CCtrlResInfo::GetBool(std::wstring_view name, bool fallback) const
{
    const std::wstring_view text = GetAttribute(name);
    return text.empty() ? fallback : text == L"1" || EqualsNoCase(text, L"true");
}

uint32_t CCtrlResInfo::GetBits(std::wstring_view name, std::initializer_list<Word<uint32_t>> words) const
{
    const std::wstring text = GetLowered(name);
    uint32_t bits = 0;
    for (const Word<uint32_t>& word : words)
    {
        if (text.find(word.text) != std::wstring::npos)
            bits |= word.value;
    }
    return bits;
}

CCtrlResInfo* CCtrlResInfo::FindByName(std::wstring_view name)
{
    for (CCtrlResInfo& child : children_)
    {
        if (child.GetAttribute(L"name") == name)
            return &child;
    }
    for (CCtrlResInfo& child : children_)
    {
        if (CCtrlResInfo* found = child.FindByName(name))
            return found;
    }
    return nullptr;
}

void CCtrlResInfo::TakeChildren(CCtrlResInfo& other)
{
    std::ranges::move(other.children_, std::back_inserter(children_));
    other.children_.clear();
}

ObjectTag CCtrlResInfo::Tag() const
{
    return {kClassId};
}

bool CCtrlResInfo::DecodeMembers(CZQSerializableDecoder& decoder)
{
    size_t nodes_left = kMaxNodes;
    return DecodeTree(decoder, 0, nodes_left);
}

bool CCtrlResInfo::DecodeTree(CZQSerializableDecoder& decoder, int depth, size_t& nodes_left)
{
    type_ = decoder.DecodeString(kStringCapacity);
    text_ = decoder.DecodeString(kStringCapacity);

    const uint32_t attribute_count = decoder.DecodeU32();
    if (attribute_count > decoder.Remaining() / kLeastAttributeSize)
        return false;
    for (uint32_t i = 0; i < attribute_count; ++i)
    {
        std::wstring name = decoder.DecodeString(kStringCapacity);
        SetAttribute(std::move(name), decoder.DecodeString(kStringCapacity));
    }

    const uint32_t child_count = decoder.DecodeU32();
    if (depth > kMaxDepth || child_count > std::min(nodes_left, decoder.Remaining() / kLeastDescriptionSize))
        return false;
    nodes_left -= child_count;

    // Children are inline: they have no tag or length of their own.
    children_.resize(child_count);
    return std::ranges::all_of(children_,
                               [&](CCtrlResInfo& child) { return child.DecodeTree(decoder, depth + 1, nodes_left); });
}

} // namespace qel

#pragma once

#include "foundation/serial/serializable.h"
#include "ui/core/color.h"

#include <initializer_list>
#include <map>
#include <vector>

namespace qel {

/// The description of one control, and of those inside it: a node of a layout.
class CCtrlResInfo : public CZQSerializable
{
public:
    using Attributes = std::map<std::wstring, std::wstring, std::less<>>;

    CCtrlResInfo() = default;
    explicit CCtrlResInfo(std::wstring type, Attributes attributes = {}, std::vector<CCtrlResInfo> children = {},
                          std::wstring text = {});

    /// The keyword that picks the control's class.
    const std::wstring& Type() const { return type_; }
    /// What a text control shows at first.
    const std::wstring& InitialText() const { return text_; }
    const std::vector<CCtrlResInfo>& Children() const { return children_; }

    /// Empty when absent. For the readers below, an empty attribute is as good as none.
    std::wstring_view GetAttribute(std::wstring_view name) const;
    void SetAttribute(std::wstring name, std::wstring value);

    /// The decimal number that the text begins with.
    int GetInt(std::wstring_view name, int fallback = 0) const;
    /// The same, kept within what a layout can measure.
    int GetLength(std::wstring_view name, int fallback = 0) const;
    /// The hexadecimal number that the text begins with; colours are written so, alpha first.
    uint32_t GetHex(std::wstring_view name, uint32_t fallback = 0) const;
    /// "1", or "true" in any case.
    bool GetBool(std::wstring_view name, bool fallback = false) const;

    template <typename Value>
    struct Word
    {
        std::wstring_view text;
        Value value;
    };

    /// The value of the word that the attribute is, in any case.
    template <typename Value>
    Value GetChoice(std::wstring_view name, std::initializer_list<Word<Value>> words, Value fallback) const
    {
        const std::wstring text = GetLowered(name);
        for (const Word<Value>& word : words)
        {
            if (text == word.text)
                return word.value;
        }
        return fallback;
    }

    /// The bits of all the words that the attribute holds, in any case and however they are separated.
    uint32_t GetBits(std::wstring_view name, std::initializer_list<Word<uint32_t>> words) const;

    /// The description below this one whose "name" attribute is exactly `name`. A child wins over its siblings'
    /// subtrees.
    CCtrlResInfo* FindByName(std::wstring_view name);

    /// Moves the other's children behind this one's.
    void TakeChildren(CCtrlResInfo& other);

protected:
    ObjectTag Tag() const override;
    /// Descriptions are made by the skin packer and only read here.
    void EncodeMembers(CZQSerializableEncoder&) const override {}
    bool DecodeMembers(CZQSerializableDecoder& decoder) override;

private:
    std::wstring GetLowered(std::wstring_view name) const;
    bool DecodeTree(CZQSerializableDecoder& decoder, int depth, size_t& nodes_left);

    std::wstring type_;
    std::wstring text_;
    Attributes attributes_;
    std::vector<CCtrlResInfo> children_;
};

} // namespace qel

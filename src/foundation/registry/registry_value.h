#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/win32.h"

#include <optional>
#include <string>

namespace qel {

/// The type and data of a registry value, or the lack of one.
class RegistryValue
{
public:
    /// A missing value.
    RegistryValue() = default;

    /// `REG_SZ` and `REG_DWORD` convert by themselves, so that a text or a number can be passed as it is.
    RegistryValue(std::wstring_view text);
    RegistryValue(const std::wstring& text) : RegistryValue(std::wstring_view(text)) {}
    RegistryValue(const wchar_t* text) : RegistryValue(std::wstring_view(text)) {}
    RegistryValue(uint32_t number);

    RegistryValue(DWORD type, Bytes data) : type_(type), data_(std::move(data)) {}
    static RegistryValue FromQword(uint64_t number);

    /// `REG_SZ` without its terminating zero, as some records have always been stored.
    static RegistryValue FromUnterminatedText(std::wstring_view text);

    bool Exists() const { return type_.has_value(); }
    DWORD Type() const { return type_.value_or(REG_NONE); }
    ByteView Data() const { return data_; }

    /// Each is empty unless the value has exactly its type: `REG_SZ`, `REG_DWORD`, `REG_QWORD`.
    std::optional<std::wstring> Text() const;
    std::optional<uint32_t> Dword() const;
    std::optional<uint64_t> Qword() const;

private:
    std::optional<DWORD> type_;
    Bytes data_;
};

} // namespace qel

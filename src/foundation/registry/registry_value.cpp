#include "foundation/registry/registry_value.h"

#include "foundation/base/byte_reader.h"
#include "foundation/text/encoding.h"
#include "foundation/text/strings.h"

namespace qel {
namespace {

template <std::integral T>
std::optional<T> ReadNumber(const RegistryValue& value, DWORD type)
{
    if (value.Type() != type || value.Data().size() != sizeof(T))
        return std::nullopt;
    return ByteReader(value.Data()).LittleEndian<T>();
}

} // namespace

RegistryValue::RegistryValue(std::wstring_view text) : type_(REG_SZ)
{
    Append(data_, AsBytes(text));
    AppendLittleEndian(data_, L'\0');
}

RegistryValue::RegistryValue(uint32_t number) : type_(REG_DWORD)
{
    AppendLittleEndian(data_, number);
}

RegistryValue RegistryValue::FromUnterminatedText(std::wstring_view text)
{
    const ByteView units = AsBytes(text);
    return {REG_SZ, Bytes(units.begin(), units.end())};
}

RegistryValue RegistryValue::FromQword(uint64_t number)
{
    Bytes data;
    AppendLittleEndian(data, number);
    return {REG_QWORD, std::move(data)};
}

std::optional<std::wstring> RegistryValue::Text() const
{
    if (Type() != REG_SZ)
        return std::nullopt;

    // The registry stores whatever it was given: there may be no terminator, or more behind one.
    return std::wstring(UpToTerminator(WideFromBytes(data_)));
}

std::optional<uint32_t> RegistryValue::Dword() const
{
    return ReadNumber<uint32_t>(*this, REG_DWORD);
}

std::optional<uint64_t> RegistryValue::Qword() const
{
    return ReadNumber<uint64_t>(*this, REG_QWORD);
}

} // namespace qel

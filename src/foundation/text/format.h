#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace qel {

/// One argument of `Format`, which knows its own type. It only refers to text, so it must not outlive the call.
class FormatArgument
{
public:
    struct Integer
    {
        uint64_t bits; ///< Sign-extended when the argument's type is signed.
        bool is_wide;  ///< The argument's type has 64 bits.
    };

    using Value = std::variant<Integer, double, std::wstring_view, std::string_view>;

    template <std::integral T>
    FormatArgument(T number) : value_(Integer{static_cast<uint64_t>(number), sizeof(T) == sizeof(uint64_t)})
    {
    }

    template <typename Enum>
    requires std::is_enum_v<Enum> FormatArgument(Enum number)
        : FormatArgument(static_cast<std::underlying_type_t<Enum>>(number))
    {
    }

    FormatArgument(double number) : value_(number) {}
    FormatArgument(const void* address) : FormatArgument(reinterpret_cast<uintptr_t>(address)) {}
    FormatArgument(std::wstring_view text) : value_(text) {}
    FormatArgument(std::string_view utf8) : value_(utf8) {}
    FormatArgument(const wchar_t* text) : value_(std::wstring_view(text ? text : L"")) {}
    FormatArgument(const char* utf8) : value_(std::string_view(utf8 ? utf8 : "")) {}

    const Value& Get() const { return value_; }

private:
    Value value_;
};

/// `Format` for arguments that are already packed.
std::wstring FormatList(std::wstring_view format, std::span<const FormatArgument> arguments);

/// Formats as printf does (`%s %c %d %i %u %x %X %o %p %f %%`, with flags, width, precision and size prefixes such as
/// `I64`), but goes by each argument's real type, so any format is safe, also one from the resource library:
/// - `%s` takes wide or UTF-8 text; text under a number's conversion, or a number under `%s`, is printed as it is.
/// - Enumerations print as their numbers, and a 64-bit number is never cut to 32 bits.
/// - A conversion that is unknown (`%n` is) or has no argument left stays in the result as it was written.
template <typename... Arguments>
std::wstring Format(std::wstring_view format, const Arguments&... arguments)
{
    const std::array<FormatArgument, sizeof...(Arguments)> packed{FormatArgument(arguments)...};
    return FormatList(format, packed);
}

} // namespace qel

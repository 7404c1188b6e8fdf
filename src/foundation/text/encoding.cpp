#include "foundation/text/encoding.h"

#include "foundation/base/win32.h"
#include "foundation/text/strings.h"

#include <climits>
#include <cstring>

namespace qel {

std::wstring FromCodePage(std::string_view text, unsigned code_page)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};

    const auto convert = [&](wchar_t* buffer, size_t capacity) {
        return static_cast<size_t>(MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), buffer,
                                                       static_cast<int>(capacity)));
    };
    std::wstring wide(convert(nullptr, 0), L'\0');
    wide.resize(convert(wide.data(), wide.size()));
    return wide;
}

std::string ToCodePage(std::wstring_view text, unsigned code_page)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};

    const auto convert = [&](char* buffer, size_t capacity) {
        return static_cast<size_t>(WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), buffer,
                                                       static_cast<int>(capacity), nullptr, nullptr));
    };
    std::string narrow(convert(nullptr, 0), '\0');
    narrow.resize(convert(narrow.data(), narrow.size()));
    return narrow;
}

Bytes Utf16ToUtf8(std::wstring_view text)
{
    const std::string utf8 = ToCodePage(text, CP_UTF8);
    return {utf8.begin(), utf8.end()};
}

std::wstring Utf8ToUtf16(ByteView utf8)
{
    std::string_view text = AsText(utf8);
    if (text.starts_with(kUtf8ByteOrderMark))
        text.remove_prefix(kUtf8ByteOrderMark.size());
    return FromCodePage(text, CP_UTF8);
}

bool IsValidUtf8(ByteView utf8)
{
    const std::string_view text = AsText(utf8);
    return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) != 0;
}

std::string ToUtf8String(std::wstring_view text)
{
    return ToCodePage(UpToTerminator(text), CP_UTF8);
}

std::wstring ToWideString(std::string_view utf8)
{
    return FromCodePage(UpToTerminator(utf8), CP_UTF8);
}

std::string WideToAnsi(std::wstring_view text)
{
    return ToCodePage(UpToTerminator(text), CP_ACP);
}

std::wstring AnsiToWide(std::string_view ansi)
{
    return FromCodePage(UpToTerminator(ansi), CP_ACP);
}

std::optional<std::string> WideToAnsiExactly(std::wstring_view text)
{
    std::string ansi = WideToAnsi(text);
    if (AnsiToWide(ansi) != text)
        return std::nullopt;
    return ansi;
}

std::wstring WideFromBytes(ByteView utf16)
{
    std::wstring text(utf16.size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        std::memcpy(text.data(), utf16.data(), text.size() * sizeof(wchar_t));
    return text;
}

} // namespace qel

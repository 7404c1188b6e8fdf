#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel {

template <typename Key>
struct NamedVersion
{
    Key key;
    std::wstring_view name;
};

/// Oldest first. The keys have the form of `GetOsVersionKey`, without a service pack.
inline constexpr std::array<NamedVersion<uint64_t>, 8> kOsVersionNames{{
    {0, L"Not Used"},
    {0x0005'0001'0000'0000, L"Windows XP"},
    {0x0006'0000'0000'0000, L"Windows Vista"},
    {0x0006'0001'0000'0000, L"Windows 7"},
    {0x0006'0002'0000'0000, L"Windows 8"},
    {0x0006'0003'0000'0000, L"Windows 8.1"},
    {0x000A'0000'0000'0000, L"Windows 10"},
    {0x000B'0000'0000'0000, L"Windows 11"},
}};

/// By major version.
inline constexpr std::array<NamedVersion<int32_t>, 5> kDirectXNames{{
    {0, L"Not Used"},
    {9, L"9.0c"},
    {10, L"10"},
    {11, L"11"},
    {12, L"12"},
}};

/// The name that `kOsVersionNames` or `kDirectXNames` has for exactly this key; empty when it has none.
template <typename Key, size_t Size>
constexpr std::wstring_view FindVersionName(const std::array<NamedVersion<Key>, Size>& table,
                                            std::type_identity_t<Key> key)
{
    for (const NamedVersion<Key>& entry : table)
    {
        if (entry.key == key)
            return entry.name;
    }
    return {};
}

struct PopupSize
{
    int width;
    int height;
};

/// In pixels, by the custom popup's kind.
inline constexpr std::array<PopupSize, 4> kCustomPopupSizes{{{460, 184}, {460, 184}, {480, 284}, {480, 284}}};

/// The files that can redirect the login client to other servers.
struct ServerInfoFileNames
{
    static constexpr std::wstring_view kIni = L"zqconew.ini";
    static constexpr std::wstring_view kServiceIni = L"ZQService.ini";
    static constexpr std::wstring_view kXml = L"zqconew.cfg";
};

} // namespace qel

#include "login/serverinfo/server_config.h"

#include "foundation/base/win32.h"
#include "foundation/text/strings.h"
#include "foundation/xml/xml_parser.h"

#include <shlwapi.h>
#include <utility>

namespace qel {

namespace {

constexpr std::pair<const wchar_t*, ServerKind> kKindElements[] = {
    {L"LoginServer", ServerKind::LoginServer}, {L"SessionServer", ServerKind::SessionServer},
    {L"StatServer", ServerKind::StatServer},   {L"ChannelServer", ServerKind::ChannelServer},
    {L"AuthServer", ServerKind::AuthServer},   {L"NoteServer", ServerKind::NoteServer},
};

/// A number written as in C: decimal, hexadecimal or octal. 0 unless that is the whole text and fits `T`.
template <std::integral T>
T ParseAnyBase(const std::wstring& text)
{
    constexpr int kBaseByPrefix = 0;
    wchar_t* end = nullptr;
    const long long number = std::wcstoll(text.c_str(), &end, kBaseByPrefix);
    return *end == L'\0' && std::in_range<T>(number) ? static_cast<T>(number) : 0;
}

std::optional<bool> ParseFlag(std::wstring_view text)
{
    const std::wstring word = ToLower(Trim(text));
    if (word == L"true" || word == L"1")
        return true;
    if (word == L"false" || word == L"0")
        return false;
    return std::nullopt;
}

void AddServer(ServerConfig& config, ServerKind kind, const CSimpleXmlNode& server)
{
    const std::wstring& url = server.GetAttribute(L"URL");
    if (kind == ServerKind::NoteServer && PathIsURLW(url.c_str()))
    {
        config.note_base_url = url;
        return;
    }

    config.servers[kind].emplace_back(ParseAnyBase<int32_t>(server.GetAttribute(L"ID")), kind,
                                      server.GetAttribute(L"PublicIP"),
                                      ParseAnyBase<uint16_t>(server.GetAttribute(L"ClientPort")));
}

} // namespace

std::optional<ServerConfig> ParseServerConfig(std::string_view document)
{
    CSimpleXmlParser parser;
    if (!parser.Parse(document) || parser.Root()->GetName() != L"ServerConfig")
        return std::nullopt;

    ServerConfig config;
    config.ignore_force_redirect = ParseFlag(parser.Root()->GetAttribute(L"IgnoreForceRedirect"));
    for (const auto& [name, kind] : kKindElements)
    {
        const CSimpleXmlNode* element = parser.Root()->FindChild(name);
        if (!element)
            continue;

        for (const CSimpleXmlNode* server : element->FindChildren(L"Server"))
            AddServer(config, kind, *server);
    }
    return config;
}

} // namespace qel

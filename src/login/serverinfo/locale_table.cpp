#include "login/serverinfo/locale_table.h"

#include "foundation/base/immortal.h"
#include "foundation/text/format.h"
#include "services/settings/settings.h"

namespace qel {

namespace {

// What a row or a section has beyond its columns.
enum Trait : unsigned
{
    kOwnFolderOnly = 1 << 0,
    kByHighByte = 1 << 1,
    kPlatform = 1 << 2,
    kReports = 1 << 3,
    kAuthHost = 1 << 4,
    kNotes = 1 << 5,
    kMessenger = 1 << 6,
    kFlag1Clear = 1 << 7,
};

struct Region
{
    uint32_t locale_code;
    const wchar_t* tag;
    const wchar_t* company;
    const wchar_t* product;
    const wchar_t* domain;
    unsigned traits = 0;
};

struct ServerCounts
{
    int auth = 0;
    int login = 0;
    int session = 0;
    int stat = 0;
};

struct Section
{
    uint32_t locale_code;
    int32_t game_code;
    const wchar_t* name;
    const wchar_t* passport_prefix;
    ServerCounts servers;
    unsigned traits = 0;
};

struct KindOfServer
{
    int ServerCounts::*count;
    ServerKind kind;
    const wchar_t* host_stem;
    uint16_t port;
};

constexpr KindOfServer kKindsOfServer[] = {
    {&ServerCounts::auth, ServerKind::AuthServer, L"auth", 47611},
    {&ServerCounts::login, ServerKind::LoginServer, L"login", 36567},
    {&ServerCounts::session, ServerKind::SessionServer, L"session", 36456},
    {&ServerCounts::stat, ServerKind::StatServer, L"stat", 36210},
};

// clang-format off
constexpr Region kRegions[] = {
    {   1, L"KR",         L"Zorun",      L"QEL", L"zorun.example", kByHighByte | kPlatform | kReports},
    { 256, L"JP",         L"PartnerJP",  L"QEL", L"jp.example",    kByHighByte | kPlatform},
    { 257, L"CN",         L"PartnerCN",  L"QEL", L"cn.example",    kByHighByte | kPlatform | kAuthHost},
    { 258, L"TW",         L"PartnerTW",  L"PTW", L"tw.example",    kPlatform},
    { 261, L"SG",         L"PartnerSG",  L"QEL", L"sg.example",    kByHighByte},
    { 262, L"ID",         L"PartnerID",  L"QEL", L"id.example"},
    { 263, L"CN2",        L"PartnerCN2", L"QEL", L"cn2.example"},
    { 264, L"ID2",        L"PartnerID2", L"QEL", L"id2.example",   kOwnFolderOnly},
    { 265, L"TH2",        L"PartnerTH2", L"QEL", L"th2.example"},
    { 267, L"VN-Partner", L"PartnerVN",  L"QEL", L"vn.example",    kOwnFolderOnly},
    { 268, L"",           L"",           L"QEL", L"tw2.example"},
    { 269, L"",           L"",           L"QEL", L"th.example"},
    { 512, L"US",         L"PartnerUS",  L"QEL", L"us.example",    kPlatform},
    { 768, L"EU",         L"PartnerEU",  L"QEL", L"eu.example",    kPlatform},
    { 769, L"RU",         L"PartnerRU",  L"QEL", L"ru.example",    kByHighByte},
    { 770, L"RU2",        L"PartnerRU2", L"QEL", L"ru2.example"},
    {1024, L"BR",         L"PartnerBR",  L"QEL", L"br.example",    kOwnFolderOnly | kPlatform},
};

constexpr Section kSections[] = {
    {   1,    0, L"Common",   L"YH11:", {1, 4, 2, 2}, kNotes | kMessenger},
    { 256,  503, L"503",      L"YH12:", {10, 1},      kNotes | kMessenger},
    { 256,  506, L"506",      L"YH12:", {10, 1},      kMessenger},
    { 256,  508, L"508",      L"YH12:", {10},         kMessenger},
    { 257,    0, L"Common",   L"",      {}},
    { 257,    3, L"Common",   L"",      {0, 10}},
    { 257,    4, L"Common",   L"",      {0, 3}},
    { 257,    5, L"Common",   L"YH12:", {1, 6},       kNotes},
    { 257,    6, L"Common",   L"YH12:", {1, 5},       kNotes},
    { 257,    7, L"Common",   L"YH12:", {1, 3},       kNotes},
    { 257,   11, L"Common",   L"YH12:", {1}},
    { 257,   12, L"Common",   L"YH12:", {1}},
    { 257,   13, L"Common",   L"",      {0, 10}},
    { 257,   14, L"Common",   L"",      {0, 3}},
    { 257,   15, L"Common",   L"YH12:", {1, 5},       kNotes},
    { 257,   16, L"Common",   L"YH12:", {1, 3},       kNotes},
    { 257,   30, L"Common",   L"YH12:", {1, 2}},
    { 257,   33, L"Common",   L"YH12:", {1, 2}},
    { 257,   34, L"Common",   L"YH12:", {1, 2}},
    { 257,   35, L"Common",   L"YH12:", {1, 2}},
    { 257,   36, L"Common",   L"YH12:", {1, 2}},
    { 258,    0, L"Common",   L"",      {0, 5}},
    { 258,  300, L"Game300",  L"YH12:", {2, 9},       kNotes},
    { 258,  301, L"301",      L"YH12:", {4, 4}},
    { 258,  303, L"Game303",  L"YH12:", {1, 2}},
    { 258,  304, L"Game304",  L"YH12:", {2}},
    { 261, 1000, L"1000",     L"YH12:", {1, 1},       kNotes},
    { 262, 1200, L"1200",     L"YH12:", {1, 2},       kNotes},
    { 263,    0, L"Common",   L"",      {}},
    { 263, 1100, L"1100",     L"",      {0, 1}},
    { 263, 1105, L"1105",     L"",      {0, 1}},
    { 264, 1201, L"1201",     L"",      {0, 1}},
    { 264, 1203, L"",         L"YH12:", {1, 1}},
    { 265,  401, L"Game401",  L"",      {1, 1},       kNotes},
    { 265,  402, L"Game402",  L"YH12:", {1, 1}},
    { 267, 1300, L"Game1300", L"YH12:", {1, 2},       kNotes},
    { 268,  310, L"310",      L"YH12:", {2, 4}},
    { 269,  403, L"403",      L"YH12:", {2, 4}},
    { 512,    0, L"Common",   L"YH12:", {}},
    { 512,  200, L"200",      L"YH12:", {8, 4},       kFlag1Clear | kNotes},
    { 512,  201, L"201",      L"YH12:", {8},          kFlag1Clear},
    { 512,  202, L"Game202",  L"YH12:", {8, 2},       kFlag1Clear},
    { 512,  203, L"Game203",  L"YH12:", {8, 2},       kFlag1Clear},
    { 512,  204, L"Game204",  L"YH12:", {8, 2},       kFlag1Clear},
    { 512,  205, L"Game205",  L"YH12:", {8, 1},       kFlag1Clear},
    { 768,  600, L"600",      L"YH12:", {6, 5},       kFlag1Clear | kNotes},
    { 768,  601, L"601",      L"YH12:", {6, 3},       kFlag1Clear},
    { 768,  602, L"602",      L"YH12:", {6},          kFlag1Clear},
    { 768,  603, L"603",      L"YH12:", {6, 2},       kFlag1Clear | kNotes},
    { 769,    0, L"Common",   L"",      {}},
    { 769,  800, L"800",      L"",      {0, 1}},
    { 770,  801, L"Game801",  L"",      {1, 1},       kNotes},
    {1024,  900, L"900",      L"YH12:", {1, 2},       kNotes},
};
// clang-format on

/// The address of one of the region's web services; empty unless `present`.
std::wstring ServiceUrl(bool present, const Region& region, std::wstring_view service, std::wstring_view path = {})
{
    return present ? Format(L"https://%s.%s%s", service, region.domain, path) : std::wstring();
}

CZQLocaleGameInfo MakeGameInfo(const Region& region, const Section& section)
{
    CZQLocaleGameInfo game;
    game.name = section.name;
    game.passport_prefix = section.passport_prefix;
    game.messenger_version_url = ServiceUrl(section.traits & kMessenger, region, L"messenger", L"/version.xml");
    game.note_urls.SetBaseUrl(ServiceUrl(section.traits & kNotes, region, L"note", L"/note"));
    game.flag1 = !(section.traits & kFlag1Clear);

    for (const KindOfServer& kind : kKindsOfServer)
    {
        for (int number = 1; number <= section.servers.*kind.count; ++number)
        {
            const std::wstring host = Format(L"%s%d.g%d.%s", kind.host_stem, number, section.game_code, region.domain);
            game.servers.emplace_back(0, kind.kind, host, kind.port);
        }
    }
    return game;
}

CZQLocaleInfo MakeLocaleInfo(const Region& region)
{
    CZQLocaleInfo row{
        .locale_code = region.locale_code,
        .region_tag = region.tag,
        .company_name = region.company,
        .product_code = region.product,
        .platform_url = ServiceUrl(region.traits & kPlatform, region, L"platform"),
        .report_config_url = ServiceUrl(region.traits & kReports, region, L"report", L"/config.xml"),
        .report_url = ServiceUrl(region.traits & kReports, region, L"report", L"/submit"),
        .auth_host = region.traits & kAuthHost ? Format(L"auth.%s", region.domain) : std::wstring(),
        .use_shared_registry = !(region.traits & kOwnFolderOnly),
        .partition_mode = region.traits & kByHighByte ? PartitionMode::HighByte : PartitionMode::Checksum,
    };

    for (const Section& section : kSections)
    {
        if (section.locale_code == region.locale_code)
            row.games.emplace(section.game_code, MakeGameInfo(region, section));
    }
    return row;
}

} // namespace

CZQLocaleManager& CZQLocaleManager::GetInstance()
{
    static const Immortal<CZQLocaleManager> instance;
    return *instance;
}

CZQLocaleManager::CZQLocaleManager()
{
    for (const Region& region : kRegions)
        rows_.emplace(region.locale_code, MakeLocaleInfo(region));

    CZQLocaleGameInfo& home = GetDefaultGameInfo();
    home.flag2 = true;
    home.values = {8, 2, 2, 1, 0};

    // Of all these servers, this is the one that the launcher talks to.
    ServerInfoEntry& single_sign_on = home.servers.front();
    single_sign_on = {0, single_sign_on.kind, GetSetting(Setting::LoginHost), single_sign_on.port};
}

const CZQLocaleInfo* CZQLocaleManager::FindLocaleInfo(uint32_t locale_code) const
{
    const auto row = rows_.find(locale_code);
    return row == rows_.end() ? nullptr : &row->second;
}

const CZQLocaleGameInfo* CZQLocaleManager::FindGameInfo(uint32_t locale_code, int32_t game_code) const
{
    const CZQLocaleInfo* row = FindLocaleInfo(locale_code);
    return row && row->games.contains(game_code) ? &row->games.at(game_code) : nullptr;
}

const std::wstring& CZQLocaleManager::GetCompanyName(uint32_t locale_code) const
{
    const CZQLocaleInfo* row = FindLocaleInfo(locale_code);
    return (row ? *row : GetDefaultLocaleInfo()).company_name;
}

uint8_t CZQLocaleManager::GetPartitionFromText(std::wstring_view text) const
{
    return GetDefaultLocaleInfo().GetPartitionFromText(text);
}

} // namespace qel

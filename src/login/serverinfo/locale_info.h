#pragma once

#include "login/serverinfo/server_info_entry.h"

#include <array>
#include <map>
#include <vector>

namespace qel {

/// The addresses of the note service, as formats that their user fills in.
class NoteUrlTable
{
public:
    static constexpr size_t kOperationCount = 10;

    void SetBaseUrl(std::wstring_view base_url) { base_url_ = base_url; }
    const std::wstring& BaseUrl() const { return base_url_; }

    /// Empty without a base address, and for an unknown operation.
    std::wstring Url(size_t operation) const;

private:
    std::wstring base_url_;
};

/// One game's section of a region's row.
struct CZQLocaleGameInfo
{
    std::vector<ServerInfoEntry> servers;
    NoteUrlTable note_urls;
    std::wstring name; ///< Also names the game's subfolder of the shared folder.
    std::wstring messenger_version_url;
    std::wstring passport_prefix;

    // Carried for the publisher's other programs.
    bool flag1 = true;
    bool flag2 = false;
    std::array<uint32_t, 5> values{0, 0, 1, 0, 0};
};

/// How a region spreads account numbers over its servers.
enum class PartitionMode
{
    HighByte,
    Checksum,
};

/// One publishing region. Partitions run from 0 to 127.
struct CZQLocaleInfo
{
    static uint8_t GetPartitionFromNumber(uint32_t value);
    static uint8_t GetPartitionFromText(std::wstring_view text);
    static uint8_t GetPartitionFromIdHighByte(uint32_t id);
    static uint8_t GetPartitionFromIdChecksum(uint32_t id);
    uint8_t GetPartitionFromId(uint32_t id) const;

    uint32_t locale_code = 0;
    std::wstring region_tag;
    std::wstring company_name;
    std::wstring product_code;
    std::wstring platform_url;
    std::wstring report_config_url;
    std::wstring report_url;
    std::wstring auth_host; ///< Empty where the region has no such service.

    /// Whether server-information files are also sought in the company's shared folder.
    bool use_shared_registry = true;
    PartitionMode partition_mode = PartitionMode::Checksum;
    std::map<int32_t, CZQLocaleGameInfo> games;
};

} // namespace qel

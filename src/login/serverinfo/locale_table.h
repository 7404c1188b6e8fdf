#pragma once

#include "login/serverinfo/locale_info.h"

namespace qel {

/// The built-in table of publishing regions. Its locale codes are its own, unrelated to those of the resource library.
/// The launcher always runs as game 0 of the home region.
class CZQLocaleManager
{
public:
    static constexpr uint32_t kHomeLocaleCode = 1;
    static constexpr int32_t kCommonGameCode = 0;

    static CZQLocaleManager& GetInstance();

    CZQLocaleManager();

    /// Null when the table lacks the row or the section.
    const CZQLocaleInfo* FindLocaleInfo(uint32_t locale_code) const;
    const CZQLocaleGameInfo* FindGameInfo(uint32_t locale_code, int32_t game_code) const;

    const CZQLocaleInfo& GetDefaultLocaleInfo() const { return rows_.at(kHomeLocaleCode); }
    CZQLocaleGameInfo& GetDefaultGameInfo() { return rows_.at(kHomeLocaleCode).games.at(kCommonGameCode); }

    /// The home region's for an unknown code.
    const std::wstring& GetCompanyName(uint32_t locale_code) const;

    uint8_t GetPartitionFromText(std::wstring_view text) const;

private:
    std::map<uint32_t, CZQLocaleInfo> rows_;
};

} // namespace qel

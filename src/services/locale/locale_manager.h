#pragma once

#include "foundation/base/unique.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qel {

class CSimpleAjaxConnector;
class CSimpleXmlNode;

/// The numbers of the resource library's strings, from resources/strings.txt.
/// Only source files include their names, "services/locale/text_ids.h", so that a new string rebuilds little.
enum class Text : uint32_t;

/// A string of the resource library; empty when it has none such, or none is loaded. Safe on any thread.
/// A string whose name ends in "Url" can be overridden like a setting.
std::wstring LoadString(Text text);

enum class Region : uint32_t
{
    None = 0,
    Korea = 1,
    China = 2,
    Japan = 3,
    Taiwan = 10,
};

struct LocaleRecord
{
    Region region = Region::None;
    std::wstring_view code;
    std::wstring_view uninstall_key; ///< The name of the launcher's own Add/Remove Programs entry.
    uint32_t value = 0;              ///< What the job records carry.
};

/// Chooses the locale, keeps its resource library up to date and holds it loaded.
/// Initialise it before other threads run; from then on it doesn't change.
class CLocaleManager
{
public:
    enum class Source
    {
        Published, ///< The library that the locale's resource list names; the local one when the list can't be had.
        Local,     ///< The library beside this module, in whatever locale it has.
    };

    CLocaleManager();
    ~CLocaleManager();

    static CLocaleManager& GetInstance();

    /// Replaces any library that is loaded. `GetErrorText` explains a failure.
    bool Initialize(std::wstring_view locale_code, Source source);

    /// Frees the library: every string is empty from then on.
    void Unload();

    const LocaleRecord& GetLocale() const { return locale_; }
    Region GetRegion() const { return locale_.region; }
    std::wstring GetUninstallKey() const { return std::wstring(locale_.uninstall_key); }

    /// Where the region's games go unless the player says otherwise, without a backslash at the end: perhaps just "C:".
    /// Empty when the system won't tell.
    std::wstring GetDefaultInstallRoot() const;

    /// For the resource functions only: the library is mapped as data, and none of its code has run.
    HMODULE GetResourceModule() const { return library_.Get(); }
    const std::wstring& GetResourcePath() const { return path_; }

    /// Empty while no locale is chosen.
    std::wstring GetResourceListUrl() const;

    /// The resource list as `Initialize` fetched it, for the other entries that it holds; null when none was had.
    const CSimpleXmlNode* GetResourceList() const;

    /// The address of the extension modules' description; empty unless a resource list named one.
    const std::wstring& GetExtensionsHost() const { return extensions_host_; }
    bool IsFreshlyDownloaded() const { return freshly_downloaded_; }
    const std::wstring& GetErrorText() const { return error_text_; }

private:
    bool LoadPublished(const std::wstring& folder, const CSimpleXmlNode& list);
    bool LoadLocal(const std::wstring& folder);
    bool Load(std::wstring path);
    bool Fail(std::wstring error_text);

    LocaleRecord locale_;
    std::unique_ptr<CSimpleAjaxConnector> list_;
    UniqueModule library_;
    std::wstring path_;
    std::wstring extensions_host_;
    std::wstring error_text_;
    bool freshly_downloaded_ = false;
};

/// The launcher's icon, from the resource library.
HICON LoadLauncherIcon();

} // namespace qel

#include "app/update/font_loader.h"

#include "foundation/files/checksum.h"
#include "foundation/files/file_system.h"
#include "foundation/locale/locale_manager.h"
#include "foundation/log/log.h"
#include "foundation/net/ajax_connector.h"
#include "foundation/net/download.h"
#include "foundation/text/numbers.h"
#include "foundation/xml/xml_node.h"
#include "ui/core/resource_manager.h"

#include <shlwapi.h>

namespace qel {
namespace {

// No window is up yet, and the system's font will do.
constexpr Milliseconds kListTimeout = 10s;

struct PublishedFont
{
    std::wstring url;

    /// A list that says 0 gives none, and has the font downloaded at every start.
    std::optional<uint32_t> checksum;
};

/// The list that the resource library came from was fetched a moment ago, in this run; only without it is it asked for.
std::optional<PublishedFont> FetchDescription()
{
    const CLocaleManager& locale = CLocaleManager::GetInstance();
    CSimpleAjaxConnector fetched;
    const CSimpleXmlNode* list = locale.GetResourceList();
    if (!list)
    {
        if (!fetched.Request(locale.GetResourceListUrl(), CSimpleAjaxConnector::ByteOrderMark::Skip, {kListTimeout}))
            return std::nullopt;
        list = fetched.Root();
    }

    const CSimpleXmlNode* defaults = list->FindChild(L"Default");
    const CSimpleXmlNode* font = defaults ? defaults->FindChild(L"ZorunFont") : nullptr;
    if (!font || !PathIsURLW(font->GetAttribute(L"host").c_str()))
        return std::nullopt;

    const auto checksum = static_cast<uint32_t>(LeadingInt64(font->GetAttribute(L"crc")));
    return PublishedFont{font->GetAttribute(L"host"), checksum ? std::optional(checksum) : std::nullopt};
}

void Refresh(const std::wstring& path)
{
    const std::optional<PublishedFont> font = FetchDescription();
    if (!font || (font->checksum && GetFileAdler32(path) == font->checksum))
        return;

    Log(L"Font is needed update.");
    if (const Result<> result = DownloadAndReplaceModule(font->url, path, font->checksum); !result)
        Log(L"Font Download Failed : %s - %s", font->url, result.Why().what);
}

} // namespace

void FontLoader::Update(FontHome home)
{
    const std::wstring path = GetFontFilePath(home);
    if (path.empty())
        return;

    Refresh(path);
    if (FileExists(path))
        CRSCManager::GetInstance().LoadPrivateFont(path);
    else
        Log(L"Font File is not exist : %s", path);
}

} // namespace qel

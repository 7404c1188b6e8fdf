#include "app/update/font_loader.h"

#include "foundation/files/checksum.h"
#include "foundation/files/file_system.h"
#include "foundation/log/log.h"
#include "foundation/net/download.h"
#include "foundation/text/numbers.h"
#include "foundation/xml/xml_node.h"
#include "services/locale/locale_manager.h"
#include "services/trust/trusted_code.h"
#include "services/web/ajax_connector.h"
#include "ui/core/resource_manager.h"

#include <shlwapi.h>

namespace qel {
namespace {

// No window is up yet, and the system's font will do.
constexpr Milliseconds kListTimeout = 10s;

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
    return ReadFontEntry(*list);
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

std::optional<PublishedFont> ReadFontEntry(const CSimpleXmlNode& resource_list)
{
    const CSimpleXmlNode* defaults = resource_list.FindChild(L"Default");
    const CSimpleXmlNode* font = defaults ? defaults->FindChild(L"ZorunFont") : nullptr;
    if (!font || !PathIsURLW(font->GetAttribute(L"host").c_str()))
        return std::nullopt;

    const std::optional<uint32_t> checksum = LeadingUint32(font->GetAttribute(L"crc"));
    if (!checksum)
        return std::nullopt;
    return PublishedFont{font->GetAttribute(L"host"), *checksum != 0 ? checksum : std::nullopt};
}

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

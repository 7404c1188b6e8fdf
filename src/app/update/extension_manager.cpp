#include "app/update/extension_manager.h"

#include "foundation/files/checksum.h"
#include "foundation/files/file_system.h"
#include "foundation/files/file_version.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/net/download.h"
#include "foundation/text/numbers.h"
#include "foundation/text/path.h"
#include "foundation/xml/xml_node.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/trust/trusted_code.h"
#include "services/web/ajax_connector.h"

namespace qel {
namespace {

std::optional<PublishedModule> FetchDescription(const std::wstring& description_url)
{
    CSimpleAjaxConnector description;
    if (!description.Request(description_url))
        return std::nullopt;
    return ReadExtensionDescription(*description.Root());
}

bool Download(const PublishedModule& published, const std::wstring& path)
{
    // Checked before it replaces the module, so a bad download leaves the old one in use.
    bool wrong_checksum = false;
    const auto is_genuine = [&](const std::wstring& download) {
        wrong_checksum = GetFileAdler32(download) != published.checksum;
        return !wrong_checksum && IsTrustedCode(download, published.url);
    };

    const Result<> result = DownloadAndReplaceFile(published.url, path, PackingOf(published.url), is_genuine);
    if (result)
        Log(L"New Extension Module : %s", GetFileVersionText(path));
    else if (wrong_checksum)
        Log(L"Extension Module Update Fail - CRC wrong");
    else
        Log(L"Extension Module Download Fail : %s (%s)", path, result.Why().what);
    return static_cast<bool>(result);
}

} // namespace

std::optional<PublishedModule> ReadExtensionDescription(const CSimpleXmlNode& description)
{
    const CSimpleXmlNode* extensions = description.FindChild(L"ExtensionInfo");
    const CSimpleXmlNode* engine = extensions ? extensions->FindChild(L"Kelvane") : nullptr;
    if (!engine || engine->GetAttribute(L"url").empty())
        return std::nullopt;

    const std::optional<uint32_t> checksum = LeadingUint32(engine->GetAttribute(L"crc"));
    if (!checksum)
        return std::nullopt;
    return PublishedModule{engine->GetAttribute(L"url"), *checksum};
}

bool ExtensionManager::Update()
{
    const std::wstring& description_url = CLocaleManager::GetInstance().GetExtensionsHost();
    const std::optional<std::wstring> folder = GetQELDataFolder(LoadString(Text::CompanyName), IfMissing::Leave);
    if (description_url.empty() || !folder)
        return true;

    const std::wstring path = JoinPath(*folder, L"kelvane.dll");
    if (FileExists(path))
        Log(L"Current Extension Module : %s - %s", path, GetFileVersionText(path));
    else
        Log(L"Extension Module does not Exist : %s", path);

    const std::optional<PublishedModule> published = FetchDescription(description_url);
    if (published && GetFileAdler32(path) != published->checksum && !Download(*published, path))
        return false;

    Log(L"Extension Module is latest");
    return true;
}

} // namespace qel

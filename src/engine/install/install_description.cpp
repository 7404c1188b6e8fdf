#include "engine/install/install_description.h"

#include "engine/lists/setup_location.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/log/log.h"
#include "foundation/text/strings.h"
#include "foundation/xml/xml_node.h"
#include "services/web/ajax_connector.h"

#include <shlwapi.h>

namespace qel {

std::optional<CQELInstallDescription> CQELInstallDescription::Load(const std::wstring& url,
                                                                   const TransferOptions& options)
{
    CSimpleAjaxConnector connector;
    if (!PathIsURLW(url.c_str()) || !connector.Request(url, CSimpleAjaxConnector::ByteOrderMark::Skip, options))
        return std::nullopt;
    return Parse(*connector.Root());
}

std::optional<CQELInstallDescription> CQELInstallDescription::Parse(const CSimpleXmlNode& root)
{
    if (root.GetName() != L"qelInstDesc")
        return std::nullopt;

    CQELInstallDescription description;
    FileNameSet names;
    for (const CSimpleXmlNode* download : root.FindChildren(L"download"))
    {
        const std::wstring& url = download->GetAttribute(L"url");
        if (url.empty() || !PathIsURLW(url.c_str()))
            continue;

        const FileRecord file{.name = GetUrlFileName(url)};
        const bool is_program = EqualsNoCase(download->GetAttribute(L"executable"), L"true");
        if (!IsPlainFileName(file.name) || (is_program && !description.executable_url.empty()))
            return std::nullopt;
        if (const std::optional<std::wstring> earlier = names.Add(file.name))
        {
            Log(L"The install description names one file twice : %s / %s", *earlier, file.name);
            return std::nullopt;
        }

        if (is_program)
            description.executable_url = url;
        description.files.insert(is_program ? description.files.begin() : description.files.end(), file);
    }

    if (description.executable_url.empty())
        return std::nullopt;
    return description;
}

} // namespace qel

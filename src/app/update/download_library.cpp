#include "app/update/download_library.h"

#include "foundation/files/checksum.h"
#include "foundation/files/file_system.h"
#include "foundation/files/file_version.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/net/download.h"
#include "foundation/text/numbers.h"
#include "foundation/text/path.h"
#include "foundation/xml/xml_node.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/trust/trusted_code.h"
#include "services/web/ajax_connector.h"

#include <algorithm>

namespace qel {
namespace {

struct LibraryNames
{
    std::wstring_view element;
    std::wstring_view file;
};

constexpr LibraryNames NamesOf(DownloadLibrary library)
{
    if (library == DownloadLibrary::Grid)
        return {L"GridDownloadDll", L"zrDownload.dll"};
    return {L"GridV5DownloadDll", L"zrDownloadV5u.dll"};
}

/// True when the file at `path` is that build afterwards.
bool UseBuild(const CSimpleXmlNode& build, const std::wstring& path)
{
    // A missing file has no checksum, so a build listed as summing to 0 is fetched, not taken for what isn't there.
    const std::optional<uint32_t> checksum = LeadingUint32(build.GetAttribute(L"crc"));
    if (checksum && GetFileAdler32(path) == *checksum)
    {
        Log(L"ExternalDll is latest version");
        return true;
    }

    // A build whose checksum no file can have would be fetched at every start.
    Log(L"Need New ExternalDll");
    const Result<> result = checksum ? DownloadAndReplaceModule(build.GetAttribute(L"host"), path, *checksum)
                                     : Result<>(Failure{L"Invalid crc"});
    if (result)
        Log(L"New ExternalDll : %s", GetFileVersionText(path));
    else
        Log(L"ExternalDll Update Fail : %s", result.Why().what);
    return static_cast<bool>(result);
}

} // namespace

bool UpdateDownloadLibrary(LibrarySource source, DownloadLibrary library)
{
    const std::wstring folder = GetParentFolder(GetThisModulePath());
    if (folder.empty())
        return false;

    const LibraryNames names = NamesOf(library);
    const std::wstring path = JoinPath(folder, names.file);
    const bool exists = FileExists(path);
    Log(L"%s", names.element);
    if (exists)
        Log(L"Current ExternalDll : %s", GetFileVersionText(path));
    else
        Log(L"ExternalDll does Not Exist");
    if (source == LibrarySource::Local)
        return exists;

    CSimpleAjaxConnector list;
    const CSimpleXmlNode* builds =
        list.Request(LoadString(Text::DownloadLibraryListUrl)) ? list.Root()->FindChild(names.element) : nullptr;
    if (!builds)
        return false;

    const uint64_t own_version = GetFileVersionNumber(JoinPath(folder, kLibraryFileName));
    return std::ranges::any_of(builds->FindChildren(L"LibraryInfo"), [&](const CSimpleXmlNode* build) {
        return own_version >= ParseVersionNumber(build->GetAttribute(L"CompatibleVersion")) && UseBuild(*build, path);
    });
}

} // namespace qel

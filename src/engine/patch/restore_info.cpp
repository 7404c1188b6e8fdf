#include "engine/patch/restore_info.h"

#include "engine/lists/file_list_cache.h"
#include "engine/lists/setup_location.h"
#include "foundation/files/file_system.h"
#include "foundation/net/http_client.h"
#include "foundation/process/inter_proc_lock.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "foundation/xml/xml_node.h"
#include "games/game.h"
#include "services/web/ajax_connector.h"

#include <shlwapi.h>

#include <algorithm>

namespace qel {
namespace {

constexpr wchar_t kDescriptionName[] = L"restore.xml";

/// Each of the two questions may meet a silent server; together they stay within what a host is told to expect.
constexpr Milliseconds kAnswerTimeout = 10s;

/// The description lies beside the game's setup file.
std::wstring MakeDescriptionUrl(const std::wstring& setup_file_url)
{
    const std::optional<Url> setup = PathIsURLW(setup_file_url.c_str()) ? ParseUrl(setup_file_url) : std::nullopt;
    const std::optional<Url> description = setup ? ResolveUrl(*setup, kDescriptionName) : std::nullopt;
    return description ? description->ToString() : kDescriptionName;
}

} // namespace

bool CRestoreInfo::Initialize(const CGame& game)
{
    *this = {};

    // A blank in the setup address starts the setup program's arguments, which may hold slashes of their own.
    const std::wstring url = MakeDescriptionUrl(SetupLocation::Parse(game.Info().setup_file_url).url);
    if (!PathIsURLW(url.c_str()))
        return Fail(Format(L"Restore Initialize Fail - Invalid Restore Info URL : %s", url));
    description_url_ = url;

    game_folder_ = game.GetRootPath().value_or(std::wstring());
    if (game_folder_.empty())
        return Fail(L"Restore Initialize Fail - Can't load Executable path");
    return true;
}

bool CRestoreInfo::IsRestorable()
{
    if (!restorable_ && GetRestoreInfo())
        restorable_ = CheckRemoteFileExists(LocationUrl(restore_url_, kFileListName));
    return restorable_;
}

bool CRestoreInfo::GetRestoreInfo()
{
    if (!IsInitialized() || !restore_url_.empty())
        return false;

    CSimpleAjaxConnector connector;
    if (const Result<> fetched =
            connector.Request(description_url_, CSimpleAjaxConnector::ByteOrderMark::Skip, {kAnswerTimeout});
        !fetched)
        return Fail(Format(L"GetRestoreInfo Fail - Ajax connect Fail (%s) : %s", fetched.Why().what, description_url_));
    if (!connector.Root())
        return Fail(L"GetRestoreInfo Fail - xml root is null");

    const CSimpleXmlNode* const node = connector.Root()->FindChild(L"url");
    if (!node)
        return Fail(L"GetRestoreInfo Fail - url node is null");

    const std::wstring url(Trim(node->GetText()));
    if (!PathIsURLW(url.c_str()))
        return Fail(Format(L"GetRestoreInfo Fail - invalid URL : %s", url));

    restore_url_ = url;
    return true;
}

bool CRestoreInfo::CheckRemoteFileExists(const std::wstring& url)
{
    const std::optional<Url> parsed = ParseUrl(url);
    if (!parsed)
        return Fail(Format(L"CheckRemoteFileExists Fail - URL Crack Fail : %s", url));

    CHTTPClient client;
    if (!client.Open({kAnswerTimeout}) || !client.Connect(*parsed) || !client.Head(parsed->path))
    {
        return Fail(Format(L"CheckRemoteFileExists Fail - HTTPClient Fail(%u, %s) : %s", client.LastError(),
                           client.ErrorText(), url));
    }

    if (const uint32_t status = client.QueryStatusCode(); !http_status::IsAccepted(status))
        return Fail(Format(L"CheckRemoteFileExists Fail - HTTP status Fail(%u) : %s", status, url));
    return true;
}

bool CRestoreInfo::Fail(std::wstring text)
{
    error_text_ = std::move(text);
    return false;
}

bool IsRestoreNeeded(uint32_t game_code, const std::wstring& game_folder)
{
    const CInterProcLock lock(MakeRestoreCheckLockName(game_code));
    const CInterProcLock::Holder holder(lock, CInterProcLock::Holder::Mode::Try);
    if (!holder.IsOwned())
        return false;

    return std::ranges::any_of(LoadCachedFileList(game_code, game_folder), [&](const auto& listed) {
        const FileRecord& file = listed.second;
        const std::optional<FileInfo> local = GetFileInfo(JoinPath(game_folder, file.name));
        return !local || local->IsFolder() || local->size != file.size;
    });
}

} // namespace qel

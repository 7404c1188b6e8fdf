#include "app/tasks/extra_files.h"

#include "foundation/files/file_system.h"
#include "foundation/files/file_version.h"
#include "foundation/files/folders.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/log/log.h"
#include "foundation/net/addresses.h"
#include "foundation/net/download.h"
#include "foundation/net/http_client.h"
#include "foundation/text/encoding.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "foundation/xml/xml_node.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/trust/trusted_code.h"
#include "services/web/ajax_connector.h"

#include <algorithm>
#include <shlobj.h>

namespace qel {
namespace {

constexpr int kAttempts = 3;
constexpr Milliseconds kPause = 1s;
constexpr int32_t kSharedRootNumber = -2;
constexpr size_t kLongestUrl = 1023;

void LogConnection(const std::wstring& address)
{
    constexpr size_t kLoggedLength = 40;
    const std::optional<Url> url = ParseUrl(address);
    if (!url)
        return;

    if (CHTTPClient client; client.Open() && client.Connect(*url) && client.Get(url->PathAndQuery()))
    {
        const ByteView start = client.Read(kKiB).value_or(ByteView());
        Log(L"WinInet Connect Success(%d) :", start.size());
        Log(L"%s", AnsiToWide(AsText(start).substr(0, kLoggedLength)));
    }
    if (const std::wstring dotted = ResolveHostAddress(address); !dotted.empty())
        Log(L"%s : %s", url->host, dotted);
}

std::optional<std::wstring> FindBaseFolder(std::wstring_view number)
{
    constexpr std::wstring_view kHexPrefix = L"0x";
    const int32_t folder = StartsWithNoCase(number, kHexPrefix)
                               ? ParseNumber<int32_t>(number.substr(kHexPrefix.size()), kHexadecimal).value_or(0)
                               : LeadingInt(number);
    switch (folder)
    {
    case kSharedRootNumber:
        return GetSharedRootOrDefault(LoadString(Text::CompanyName));
    case CSIDL_COMMON_APPDATA:
        return GetShellFolder(CSIDL_COMMON_APPDATA);
    case CSIDL_WINDOWS:
        return GetWindowsFolder();
    case CSIDL_PROGRAM_FILES:
        return GetProgramFilesFolder();
    default:
        return std::nullopt;
    }
}

bool IsSet(const CSimpleXmlNode& entry, std::wstring_view attribute)
{
    return EqualsNoCase(entry.GetAttribute(attribute), L"true");
}

/// False when a download was due and failed.
bool UpdateFile(const CSimpleXmlNode& entry, const std::wstring& path)
{
    const uint64_t wanted = ParseVersionNumber(entry.GetAttribute(L"v"));
    const uint64_t present = GetFileVersionNumber(path);
    const auto size = static_cast<uint64_t>(LeadingInt64(entry.GetAttribute(L"size")));
    if (present > wanted || (present == wanted && GetFileSizeByName(path).value_or(size) == size))
        return true;

    // These land in system folders, where whatever they are may be loaded.
    const std::wstring& url = entry.GetAttribute(L"RemoteFilePath");
    const auto is_genuine = [&](const std::wstring& download) {
        return GetFileSizeByName(download) == size && IsTrustedCode(download, url);
    };
    return url.size() <= kLongestUrl && DownloadAndReplaceFile(url, path, PackingOf(url), is_genuine);
}

/// Empty for an entry that is to be skipped.
std::optional<std::wstring> PathOf(const CSimpleXmlNode& entry)
{
    const std::optional<std::wstring> base = FindBaseFolder(entry.GetAttribute(L"LocalFolder"));
    std::optional<std::wstring> path = base ? JoinUntrusted(*base, entry.GetAttribute(L"LocalPath")) : std::nullopt;
    if (!path || path->size() >= MAX_PATH)
        return std::nullopt;
    return path;
}

/// Two entries for one file would undo each other, in an order that nobody meant.
bool NamesEachFileOnce(const CSimpleXmlNode& list)
{
    FileNameSet paths;
    for (const auto& entry : list.Children())
    {
        const std::optional<std::wstring> path = PathOf(*entry);
        if (const std::optional<std::wstring> earlier = path ? paths.Add(*path) : std::nullopt)
        {
            Log(L"The extra-file list names one file twice : %s / %s", *earlier, *path);
            return false;
        }
    }
    return true;
}

bool SyncEntry(const CSimpleXmlNode& entry)
{
    const std::optional<std::wstring> path = PathOf(entry);
    if (!path)
        return true;

    if (IsSet(entry, L"Delete"))
        DeleteFileW(path->c_str());
    else if (!IsSet(entry, L"Deprecate"))
        return UpdateFile(entry, *path) || IsSet(entry, L"IgnoreFail");
    else if (FileExists(*path))
        MoveFileW(path->c_str(), (*path + L".bak").c_str());
    return true;
}

} // namespace

bool SyncExtraFiles()
{
    const std::wstring url = LoadString(Text::ExtraFileListUrl);
    CSimpleAjaxConnector list;
    for (int attempt = 1; !list.Request(url); ++attempt)
    {
        if (attempt == kAttempts)
        {
            LogConnection(url);
            return false;
        }
        Sleep(ToWaitTime(kPause));
    }
    return NamesEachFileOnce(*list.Root()) &&
           std::ranges::all_of(list.Root()->Children(), [](const auto& entry) { return SyncEntry(*entry); });
}

} // namespace qel

/*
 * Chooses a locale and maps its resource library, the source of the launcher's strings and icon.
 * Initialize drops what was loaded, then either maps the library beside this module or fetches the
 * locale's XML list and downloads a replacement when the file on disk doesn't match the list's
 * checksum. Both ways end in Load, which keeps the module in the manager and publishes its handle
 * for the free function LoadString. A failure that ends the attempt leaves its text through Fail.
 */
#include "services/locale/locale_manager.h"

#include "foundation/base/enums.h"
#include "foundation/base/immortal.h"
#include "foundation/files/checksum.h"
#include "foundation/files/folders.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/net/download.h"
#include "foundation/system/machine.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "foundation/xml/xml_node.h"
#include "services/locale/text_ids.h"
#include "services/settings/settings.h"
#include "services/trust/trusted_code.h"
#include "services/web/ajax_connector.h"

#include <shlobj.h>

#include <algorithm>
#include <atomic>

namespace qel {
namespace {

struct KnownLocale
{
    LocaleRecord record;
    Setting host;
    std::wstring_view list_path;
};

// Rows are looked up by code. The uninstall key can't identify one, because Korea and Japan share
// the same key.
constexpr KnownLocale kLocales[] = {
    {{Region::Korea, L"KR", L"{415ADF7E-6DB8-4481-86C0-1CEC0163CC7B}", 0},
     Setting::ResourceKrUrl,
     L"/QEL/XML/QELResource.xml"},
    {{Region::China, L"CN", L"{FEAB0288-0B5C-45dc-B736-1C40577CD914}", 1},
     Setting::ResourceCnUrl,
     L"/QEL/XML/QELResource.xml"},
    {{Region::Japan, L"JP", L"{415ADF7E-6DB8-4481-86C0-1CEC0163CC7B}", 1},
     Setting::ResourceJpUrl,
     L"/Auth/QEL/XML/QELResource.xml"},
    {{Region::Taiwan, L"TW", L"{A01DC586-ECF7-4911-823B-A5AF920EA36C}", 1},
     Setting::ResourceTwUrl,
     L"/Taiwan/QEL/XML/QELResource.xml"},
};

// No window is up yet while the list is fetched, and the local library will do.
constexpr Milliseconds kListTimeout = 10s;

// A copy of the handle that library_ owns, so that LoadString needs neither the manager nor a
// lock. It is null whenever no library is loaded.
std::atomic<HMODULE> resource_module;

// Case doesn't matter: "kr" finds Korea. An empty or unknown code gives null; any other result
// points into the static table and stays valid.
const KnownLocale* FindLocale(std::wstring_view code)
{
    const auto* found =
        std::ranges::find_if(kLocales, [&](const KnownLocale& known) { return EqualsNoCase(known.record.code, code); });
    return found == std::end(kLocales) ? nullptr : found;
}

/// As data: none of its code runs, and one file serves both of our builds.
UniqueModule MapLibrary(const std::wstring& path)
{
    return UniqueModule(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

std::wstring ReadString(HMODULE module, Text text)
{
    // Given no buffer, the call points into the module.
    const wchar_t* characters = nullptr;
    const int length = LoadStringW(module, ToNumber(text), reinterpret_cast<wchar_t*>(&characters), 0);
    // The text in the module need not end in a null, so the returned length bounds the copy. A
    // missing string and an empty one look the same to callers.
    return length > 0 ? std::wstring(characters, length) : std::wstring();
}

// Maps the file just for this test. A web page saved under the library's name fails to map, and a
// module without a locale code fails at the string.
bool IsResourceLibrary(const std::wstring& path)
{
    const UniqueModule library = MapLibrary(path);
    return library && !ReadString(library.Get(), Text::LocaleCode).empty();
}

std::wstring UpdateFailedText(DWORD error)
{
    return Format(L"Resource Update Failed : %d", error);
}

} // namespace

std::wstring LoadString(Text text)
{
    const HMODULE module = resource_module;
    if (!module)
        return {};

    const auto* address = std::ranges::find(kAddressTexts, text, &AddressText::text);
    if (address != std::end(kAddressTexts))
        return GetSettingOverride(address->name).value_or(ReadString(module, text));
    return ReadString(module, text);
}

CLocaleManager::CLocaleManager() = default;
CLocaleManager::~CLocaleManager() = default;

CLocaleManager& CLocaleManager::GetInstance()
{
    static const Immortal<CLocaleManager> instance;
    return *instance;
}

bool CLocaleManager::Initialize(std::wstring_view locale_code, Source source)
{
    Unload();

    const std::wstring own_path = GetThisModulePath();
    if (own_path.empty())
        return Fail(Format(L"GetModuleFileName Failed : %d", GetLastError()));

    const std::wstring folder = GetParentFolder(own_path);
    if (source == Source::Local)
        return LoadLocal(folder);

    const KnownLocale* known = FindLocale(locale_code);
    if (!known)
        return Fail(Format(L"Unknown Locale : %s", locale_code));
    // Must be set before the request, since GetResourceListUrl builds the address from locale_.
    locale_ = known->record;

    auto list = std::make_unique<CSimpleAjaxConnector>();
    // Only a list that can't be fetched falls back to the local library. Once a list has arrived,
    // a fault in its contents makes Initialize fail. list_ is filled after success, so
    // GetResourceList stays null after the fallback.
    if (!list->Request(GetResourceListUrl(), CSimpleAjaxConnector::ByteOrderMark::Skip, {kListTimeout}))
        return LoadLocal(folder);
    list_ = std::move(list);
    return LoadPublished(folder, *list_->Root());
}

void CLocaleManager::Unload()
{
    // Cleared before the library is freed, so that LoadString can't pick up the handle of an
    // unmapped module.
    resource_module = nullptr;
    library_.Reset();
    list_.reset();
}

std::wstring CLocaleManager::GetResourceListUrl() const
{
    const KnownLocale* known = FindLocale(locale_.code);
    return known ? GetSetting(known->host).append(known->list_path) : std::wstring();
}

const CSimpleXmlNode* CLocaleManager::GetResourceList() const
{
    return list_ ? list_->Root() : nullptr;
}

bool CLocaleManager::LoadPublished(const std::wstring& folder, const CSimpleXmlNode& list)
{
    const CSimpleXmlNode* defaults = list.FindChild(L"Default");
    const CSimpleXmlNode* library = defaults ? defaults->FindChild(L"QELResource") : nullptr;
    if (!library)
        return Fail(UpdateFailedText(ERROR_INVALID_DATA));

    // The name comes from the server and becomes part of a path that is written to, so it must not
    // lead out of the folder.
    const std::wstring& name = library->GetAttribute(L"filename");
    if (!IsPlainFileName(name))
        return Fail(UpdateFailedText(ERROR_INVALID_NAME));

    if (const CSimpleXmlNode* extensions = defaults->FindChild(L"QELExtensions"))
        extensions_host_ = extensions->GetAttribute(L"host");

    const std::optional<uint32_t> checksum = LeadingUint32(library->GetAttribute(L"crc"));
    if (!checksum)
        return Fail(UpdateFailedText(ERROR_INVALID_DATA));

    const std::wstring path = JoinPath(folder, name);
    if (GetFileAdler32(path) != *checksum)
    {
        const std::wstring& url = library->GetAttribute(L"host");
        // The order matters: a download is mapped as a library only after it has passed the trust
        // check against its address and checksum.
        const auto is_genuine = [&](const std::wstring& download) {
            return IsTrustedCode(download, url, *checksum) && IsResourceLibrary(download);
        };
        if (const Result<> result = DownloadAndReplaceFile(url, path, PackingOf(url), is_genuine); !result)
            return Fail(Format(L"Resource Download Failed : %s", result.Why().what));
        freshly_downloaded_ = true;
    }
    return Load(path);
}

bool CLocaleManager::LoadLocal(const std::wstring& folder)
{
    if (!Load(JoinPath(folder, L"QELResource.dll")))
        return false;

    // Needs the library that Load has just mapped, as the code is read from its strings. If the
    // code is unknown, locale_ stays as it was: after a failed list request, that is the locale
    // asked for.
    if (const KnownLocale* own = FindLocale(LoadString(Text::LocaleCode)))
        locale_ = own->record;
    return true;
}

bool CLocaleManager::Load(std::wstring path)
{
    library_ = MapLibrary(path);
    if (!library_)
        return Fail(UpdateFailedText(GetLastError()));

    path_ = std::move(path);
    resource_module = library_.Get();
    return true;
}

bool CLocaleManager::Fail(std::wstring error_text)
{
    error_text_ = std::move(error_text);
    return false;
}

std::wstring CLocaleManager::GetDefaultInstallRoot() const
{
    // Administrator rights count for Korea alone: without them its games go to the user's local
    // application data, with them to the system drive, as for Japan or when no locale is chosen.
    if (locale_.region == Region::China || locale_.region == Region::Taiwan)
        return GetProgramFilesFolder();
    if (locale_.region == Region::Korea && !IsAdministrator())
        return GetShellFolder(CSIDL_LOCAL_APPDATA).value_or(std::wstring());
    return GetSystemDrive().value_or(std::wstring());
}

HICON LoadLauncherIcon()
{
    constexpr WORD kLauncherIcon = 106;
    // LoadIconW gives a shared icon, which the caller must not destroy.
    return LoadIconW(CLocaleManager::GetInstance().GetResourceModule(), MAKEINTRESOURCEW(kLauncherIcon));
}

} // namespace qel

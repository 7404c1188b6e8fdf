#include "ui/html/page_address.h"

#include "foundation/files/resources.h"
#include "foundation/net/url.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "services/locale/locale_manager.h"

namespace qel {
namespace {

constexpr std::wstring_view kResourceScheme = L"res://";
constexpr std::string_view kAddressPunctuation = "-._~:/?#[]@!$&'()*+,;=%";

} // namespace

bool IsWebAddress(std::wstring_view address)
{
    return StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://");
}

std::wstring MakeResourceAddress(std::wstring_view name)
{
    return ReplaceAll(Format(L"res://%s/%s", CLocaleManager::GetInstance().GetResourcePath(), name), L" ", L"%20");
}

ByteView ReadResourceAddress(std::wstring_view address)
{
    if (StartsWithNoCase(address, kResourceScheme))
    {
        size_t after_module = kResourceScheme.size();
        NextToken(address, L"/", after_module);
        address = address.substr(std::min(after_module, address.size()));
    }

    const HMODULE library = CLocaleManager::GetInstance().GetResourceModule();
    const std::wstring path = ReplaceAll(address, L"%20", L" ");
    const size_t slash = path.find(L'/');
    if (!library || path.empty())
        return {};
    if (slash == std::wstring::npos)
        return GetResourceBytes(library, path.c_str(), RT_HTML);
    return GetResourceBytes(library, path.substr(slash + 1).c_str(), path.substr(0, slash).c_str());
}

std::optional<std::wstring> ResolveWebReference(std::wstring_view base, std::wstring_view reference)
{
    std::wstring address(Trim(reference));
    if (!IsWebAddress(address))
    {
        const std::optional<Url> page = IsWebAddress(base) && !address.empty() ? ParseUrl(base) : std::nullopt;
        const std::optional<Url> target = page ? ResolveUrl(*page, address) : std::nullopt;
        address = target ? target->ToString() : std::wstring();
    }

    if (address.empty() || !ParseUrl(address))
        return std::nullopt;
    return PercentEncode(ToUtf8String(address), kAddressPunctuation);
}

} // namespace qel

#include "services/trust/trusted_code.h"

#include "foundation/base/win32.h"
#include "foundation/files/checksum.h"
#include "foundation/net/url.h"
#include "foundation/text/strings.h"
#include "services/settings/settings.h"

#include <softpub.h>
#include <wintrust.h>

#include <algorithm>

namespace qel {
namespace {

/// Windows has checked this by the time it says yes; Wine says yes to any signer.
bool SignerChainsToTrustedRoot(HANDLE verification)
{
    constexpr DWORD kBrokenChain =
        CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_NOT_SIGNATURE_VALID;

    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(verification);
    const CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    return signer && signer->pChainContext && !(signer->pChainContext->TrustStatus.dwErrorStatus & kBrokenChain);
}

} // namespace

bool IsTrustedOrigin(std::wstring_view address)
{
    const std::optional<Url> url = ParseUrl(address);
    if (!url)
        return false;
    if (url->IsSecure() || url->IsLoopback())
        return true;

    const std::wstring allowed = GetSetting(Setting::PlainHttpCodeHosts);
    return std::ranges::any_of(SplitNonEmpty(allowed, L"; "),
                               [&](std::wstring_view host) { return EqualsNoCase(host, url->host); });
}

bool HasValidSignature(const std::wstring& path)
{
    WINTRUST_FILE_INFO file{sizeof(file), path.c_str()};
    WINTRUST_DATA request{sizeof(request)};
    request.dwUIChoice = WTD_UI_NONE;
    request.fdwRevocationChecks = WTD_REVOKE_NONE; // no check beyond what the machine's policy asks for
    request.dwUnionChoice = WTD_CHOICE_FILE;
    request.pFile = &file;
    request.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID authenticode = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const auto no_window = static_cast<HWND>(INVALID_HANDLE_VALUE);
    const bool valid = WinVerifyTrust(no_window, &authenticode, &request) == ERROR_SUCCESS &&
                       SignerChainsToTrustedRoot(request.hWVTStateData);

    request.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(no_window, &authenticode, &request);
    return valid;
}

bool IsTrustedCode(const std::wstring& path, std::wstring_view url, std::optional<uint32_t> checksum)
{
    if (checksum && GetFileAdler32(path) != checksum)
        return false;
    return IsTrustedOrigin(url) || HasValidSignature(path);
}

Result<> DownloadAndReplaceModule(std::wstring_view url, const std::wstring& target, std::optional<uint32_t> checksum,
                                  const TransferOptions& options)
{
    const auto is_trusted = [&](const std::wstring& path) { return IsTrustedCode(path, url, checksum); };
    return DownloadAndReplaceFile(url, target, PackingOf(url), is_trusted, options);
}

} // namespace qel

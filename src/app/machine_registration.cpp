#include "app/machine_registration.h"

#include "foundation/json/json.h"
#include "foundation/machine/machine_info.h"
#include "foundation/machine/machine_key_file.h"
#include "foundation/machine/network_identity.h"
#include "foundation/net/http_client.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "services/settings/settings.h"

namespace qel {
namespace {

HttpRequest MakeRequest(std::wstring_view token, std::wstring_view machine_id)
{
    const auto quoted = [](std::wstring_view text) { return JsonValue(text).ToText(); };
    return {.method = L"POST",
            .path = L"/api/qel.svc/SavePCInfo",
            .headers = {{L"Content-Type", L"application/json"}},
            .body = Utf16ToUtf8(Format(LR"({    "req": %s,    "mid": %s,    "pcname": %s})", quoted(token),
                                       quoted(machine_id), quoted(GetComputerNameText())))};
}

} // namespace

bool RegisterMachine(std::wstring_view token)
{
    if (token.empty())
        return false;

    if (CZrMachineKeyFile::ReadMachineKey() == 0)
        CZrMachineKeyFile::Create();
    const MachineId id = CZrMachineInfo::GetMachineId(GetSetting(Setting::SingleSignOnHost));
    if (id.parts != MachineId::kComplete)
        return false;

    const std::optional<Url> service = ParseUrl(GetSetting(Setting::SecureLoginUrl));
    // With the client's usual time-out: a service that doesn't answer fails the registration like any other.
    CHTTPClient client(L"QEL/SavePCInfo.1.0");
    if (!service || !client.Open() || !client.Connect(*service))
        return false;

    client.SetBasePath(service->path);
    return client.Send(MakeRequest(token, id.text)) && client.QueryStatusCode() == http_status::kOk;
}

} // namespace qel

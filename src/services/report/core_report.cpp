#include "services/report/core_report.h"

#include "foundation/base/detached.h"
#include "foundation/net/http_client.h"
#include "foundation/text/format.h"
#include "services/settings/settings.h"

#include <tuple>

namespace qel {

void SendCoreReport(uint32_t game_code, std::wstring_view event)
{
    const std::optional<Url> url =
        ParseUrl(Format(L"%s/ifc/qelcore.aspx?gc=%u&type=%s", GetSetting(Setting::ReportUrl), game_code, event));
    if (!url)
        return;

    RunDetached([url = *url] {
        // The report service tells these requests apart by their agent. Nobody waits to hear how it went.
        CHTTPClient client(L"QEL_CORE");
        if (client.Open() && client.Connect(url))
            std::ignore = client.SendRequest({.path = url.PathAndQuery()});
    });
}

} // namespace qel

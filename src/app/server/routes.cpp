#include "app/server/routes.h"

#include "foundation/codec/hex.h"
#include "foundation/json/json.h"
#include "foundation/log/log.h"
#include "foundation/machine/device_id.h"
#include "foundation/machine/drives.h"
#include "foundation/machine/system_info_reader.h"
#include "foundation/net/transfer.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "games/special_games.h"
#include "services/report/log_reporter.h"
#include "services/settings/settings.h"

namespace qel {
namespace {

constexpr uint16_t kDefaultPort = 19999;
constexpr uint16_t kInternalServerError = 500;

// Pages compare these texts as they are, so the JSON is laid out by hand.

std::wstring Member(std::wstring_view key, std::wstring_view text)
{
    return Format(L"\"%s\" : %s", key, JsonValue(text).ToText());
}

std::wstring Member(std::wstring_view key, std::vector<std::wstring> texts)
{
    for (std::wstring& text : texts)
        text = JsonValue(text).ToText();
    return Format(L"\"%s\" : [ %s ]", key, Join(texts, L", "));
}

HTTPResponse Answer(const std::vector<std::wstring>& members, uint16_t status = http_status::kOk)
{
    return {.status = status,
            .reason = status == http_status::kOk ? "OK" : "",
            .content_type = "application/json",
            .allow_origin = "*",
            .body = ToUtf8String(Format(L"{%s}", Join(members, L", ")))};
}

/// What only the publisher's own pages may read: no page of another origin gets an answer, nor makes the launcher
/// look. A request without an origin comes from a program on this machine, not from a page.
HTTPHandler ForPublisherPages(std::function<HTTPResponse()> handler)
{
    return [handler = std::move(handler)](const HTTPRequestInfo& request) {
        if (request.origin && !IsPublisherOrigin(*request.origin))
        {
            Log(L"A page of %s may not read the machine's information", *request.origin);
            return HTTPResponse{.status = http_status::kForbidden, .reason = "Forbidden"};
        }

        HTTPResponse response = handler();
        response.allow_origin = request.origin ? ToUtf8String(*request.origin) : std::string();
        return response;
    };
}

std::vector<std::wstring> DescribeFreeSpace()
{
    std::vector<std::wstring> texts;
    for (const std::wstring& root : GetFixedDriveRoots())
        texts.push_back(Format(L"%s%I64uMB", root, GetFreeDiskSpace(root) / kMiB));
    return texts;
}

} // namespace

uint16_t GetLocalServerPort(uint32_t game_code)
{
    const uint16_t port = LOWORD(game_code);
    return port != 0 ? port : kDefaultPort;
}

bool StartLocalServer(HTTPServer& server, uint32_t game_code, RouteSet routes)
{
    server.AddRoute(L"/qel/status/", [](const HTTPRequestInfo&) { return StatusRoute(); });
    if (routes == RouteSet::StatusAndPcInfo)
    {
        server.AddRoute(L"/getpcinfo", ForPublisherPages(PcInfoRoute));
        server.AddRoute(L"/getmachineid", ForPublisherPages([game_code] { return MachineIdRoute(game_code); }));
    }

    Result<> result = server.Initialize(GetLocalServerPort(game_code));
    if (result)
        result = server.Run();
    if (result)
        return true;

    Log(L"The local server didn't start: %s failed (%u)", result.Why().what, result.Why().detail);
    CQELLogReporter::GetInstance().SetStep(Step::LocalServerFailed);
    return false;
}

HTTPResponse StatusRoute()
{
    return Answer({Member(L"product", L"QEL"), Member(L"status", L"running")});
}

HTTPResponse PcInfoRoute()
{
    SystemInfoReader reader;
    if (!reader.OpenDxDiag() && !reader.OpenWmi())
        return Answer({Member(L"message", L"시스템 정보 조회를 위해 초기화 하는 도중 실패했습니다.")},
                      kInternalServerError);

    const DisplayDevices displays = reader.GetDisplayDevices();
    return Answer({
        Member(L"OS", reader.GetOsName()),
        Member(L"CPU", reader.GetProcessorName()),
        Member(L"RAM", reader.GetMemoryText()),
        Member(L"DirectX", reader.GetDxVersionText()),
        Member(L"Video", displays.descriptions),
        Member(L"VideoDriverName", displays.driver_names),
        Member(L"VideoDriverVersion", displays.driver_versions),
        Member(L"Sound", reader.GetSoundDevices()),
        Member(L"DiskFree", DescribeFreeSpace()),
    });
}

HTTPResponse MachineIdRoute(uint32_t game_code)
{
    if (!HasQuirk(game_code, GameQuirk::ReadsMachineId))
        return Answer({});
    return Answer({Member(L"MachineID", EncodeHex(GetDeviceId(), HexCase::Upper))});
}

} // namespace qel

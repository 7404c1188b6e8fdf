#include "services/report/run_report.h"

#include "foundation/files/file_version.h"
#include "foundation/files/folders.h"
#include "foundation/net/http_client.h"
#include "foundation/system/os_version.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "services/locale/locale_manager.h"
#include "services/settings/settings.h"

namespace qel {
namespace {

constexpr Milliseconds kTimeout = 10s;
constexpr bool kIsX64Build = sizeof(void*) == sizeof(uint64_t);

/// The value of a "Cookie" header. The cookies bypass the system's store, where reports would overwrite each other's.
class Cookies
{
public:
    template <typename Value>
    void Add(std::wstring_view name, const Value& value)
    {
        // All that a cookie's value may hold, but for the escape character itself.
        constexpr std::string_view kAllowed = "!#$&'()*+-./:<=>?@[]^_`{|}~";
        const std::wstring escaped = PercentEncode(ToUtf8String(Format(L"%s", value)), kAllowed);
        text_ += Format(L"%s%s=%s", text_.empty() ? L"" : L"; ", name, escaped);
    }

    void AddUnlessEmpty(std::wstring_view name, const std::wstring& value)
    {
        if (!value.empty())
            Add(name, value);
    }

    const std::wstring& Text() const { return text_; }

private:
    std::wstring text_;
};

void AddDownloadCookies(Cookies& cookies, const ProgressReport& download)
{
    cookies.Add(L"download_start_time", download.start_time);
    cookies.Add(L"download_end_time", download.end_time);
    cookies.Add(L"download_duration_second", download.duration_seconds);
    cookies.Add(L"download_total_size", download.total_bytes);
    cookies.Add(L"download_average_speed", download.average_speed);
    cookies.Add(L"download_server_hostname", download.server_host_name);
    cookies.Add(L"download_client_ip", download.client_ip);
    cookies.Add(L"download_server_ip", download.server_ip);
    cookies.Add(L"download_end_state", download.end_state);
    cookies.Add(L"download_network_adapter_type", download.adapter_type);
}

std::wstring MakeCookies(const RunReport& report, const LauncherVersions& versions)
{
    const Failure error = report.error.value_or(Failure());

    Cookies cookies;
    cookies.Add(L"sn", report.serial);
    cookies.AddUnlessEmpty(L"md", report.hardware_id);
    cookies.Add(L"sd", report.sid);
    cookies.Add(L"m3vt", report.hand_off);
    cookies.AddUnlessEmpty(L"pos", report.position);
    cookies.Add(L"st", report.stage);
    cookies.Add(L"ec1", error.code);
    cookies.Add(L"ec2", error.result);
    cookies.Add(L"ec3", error.detail);
    cookies.Add(L"sec", report.seconds);
    if (report.resume_mode)
        cookies.Add(L"dr", *report.resume_mode);
    cookies.Add(L"exe", versions.exe);
    cookies.Add(L"dll", versions.dll);
    cookies.Add(L"resource", versions.resource);
    cookies.Add(L"exe_architecture", kIsX64Build ? L"x64" : L"x86");
    cookies.Add(L"os_architecture", IsNativeX64() ? L"x64" : L"x86");
    if (report.download)
        AddDownloadCookies(cookies, *report.download);
    return cookies.Text();
}

} // namespace

LauncherVersions LauncherVersions::Read()
{
    return {GetFileVersionText(GetProgramPath()), GetFileVersionText(GetThisModulePath()),
            GetFileVersionText(CLocaleManager::GetInstance().GetResourcePath())};
}

void SendRunReport(const RunReport& report, const LauncherVersions& versions, std::wstring_view log)
{
    const std::optional<Url> url =
        ParseUrl(Format(L"%s/ifc/qel.aspx?gc=%u&tp=%u", GetSetting(Setting::ReportUrl), report.game_code, report.step));
    if (!url || (report.error && log.empty()))
        return;

    HttpRequest request{
        .path = url->PathAndQuery(), .headers = {{L"Cookie", MakeCookies(report, versions)}}, .own_cookies = true};
    if (report.error)
    {
        request.method = L"POST";
        request.http_1_0 = true;
        Append(request.body, AsBytes(log));
    }

    CHTTPClient client(L"QEL", CHTTPClient::Route::SystemProxy);
    if (client.Open({kTimeout}) && client.Connect(*url))
        client.Send(std::move(request));
}

} // namespace qel

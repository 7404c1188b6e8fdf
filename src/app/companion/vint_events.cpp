#include "app/companion/vint_events.h"

#include "foundation/base/enums.h"
#include "foundation/base/shared_tables.h"
#include "foundation/machine/drives.h"
#include "foundation/machine/system_info_reader.h"
#include "foundation/system/os_version.h"
#include "foundation/text/encoding.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "services/report/log_reporter.h"

namespace qel {
namespace {

constexpr uint64_t kServicePackBits = 0xFFFF'FFFF;

/// Lays out one JSON object as the companion app expects it.
class EventObject
{
public:
    EventObject& Add(std::string_view key, std::integral auto number) { return AddJson(key, std::to_string(number)); }
    EventObject& Add(std::string_view key, bool flag) { return AddJson(key, flag ? "true" : "false"); }
    EventObject& Add(std::string_view key, std::wstring_view text)
    {
        return AddJson(key, '"' + EscapeForVint(text) + '"');
    }
    EventObject& Add(std::string_view key, const EventObject& object) { return AddJson(key, object.ToText()); }

    EventObject& AddJson(std::string_view key, std::string_view json)
    {
        members_.append(members_.empty() ? "\"" : ",\"").append(key).append("\" : ").append(json);
        return *this;
    }

    std::string ToText() const { return '{' + members_ + '}'; }

private:
    std::string members_;
};

std::string DriveKey(wchar_t letter)
{
    return EscapeForVint({&letter, 1});
}

std::wstring_view OrUnknown(std::wstring_view name)
{
    return name.empty() ? L"Unknown" : name;
}

std::wstring_view FindOwnDirectXName()
{
    SystemInfoReader reader;
    return reader.OpenDxDiag() ? FindVersionName(kDirectXNames, reader.GetDirectXMajorVersion()) : std::wstring_view();
}

EventObject DescribeProgress(const InstallProgress& progress)
{
    return EventObject()
        .Add("operationType", ToNumber(progress.stage))
        .Add("totalSize", progress.total_bytes)
        .Add("currentSize", progress.done_bytes)
        .Add("percentage", progress.percent)
        .Add("permillage", progress.permille);
}

EventObject DescribeFailure(const Failure& error)
{
    return EventObject()
        .Add("errorCode", ToNumber(error.code))
        .Add("subCode1", ToNumber(error.stage))
        .Add("subCode2", ToNumber(error.result))
        .Add("subCode3", error.detail)
        .Add("errorPageUrl", GetErrorPageUrl(error));
}

} // namespace

std::string VintEvent::ToText(uint32_t game_code) const
{
    return EventObject().Add("gamecode", game_code).Add("type", ToNumber(type)).AddJson("data", data).ToText();
}

VintEvent MakePatchProgressEvent(const JobProgress& progress)
{
    const uint32_t permille = GetPatchProgressPermille(progress);
    EventObject data = DescribeProgress({.total_bytes = progress.total_bytes,
                                         .done_bytes = progress.done_bytes,
                                         .percent = permille / kPermillePerPercent,
                                         .permille = permille,
                                         .stage = progress.stage});
    return {VintEventType::PatchProgress, data.Add("isRetry", progress.retrying).ToText()};
}

VintEvent MakeInstallProgressEvent(const InstallProgress& progress)
{
    return {VintEventType::InstallProgress, DescribeProgress(progress).ToText()};
}

VintEvent MakeDiskShortageEvent(const std::vector<SizeShortage>& shortages)
{
    EventObject disks;
    for (const SizeShortage& shortage : shortages)
        disks.Add(DriveKey(shortage.drive), shortage.lacking_bytes);
    return {VintEventType::DiskShortage, EventObject().Add("disks", disks).ToText()};
}

VintEvent MakeAvailabilityEvent(const GameMaintenanceInfo& maintenance)
{
    EventObject data;
    data.Add("available", maintenance.available)
        .Add("reason", maintenance.reason)
        .Add("link", maintenance.link)
        .Add("time", EventObject().Add("start", maintenance.start_time).Add("end", maintenance.end_time));
    return {VintEventType::Availability, data.ToText()};
}

VintEvent MakeReportTickEvent()
{
    const CQELLogReporter& reporter = CQELLogReporter::GetInstance();
    EventObject data;
    data.Add("operation", ToNumber(reporter.GetStage())).Add("status", ToNumber(reporter.GetStep()));
    return {VintEventType::ReportTick, data.ToText()};
}

VintEvent MakeDialogEvent(const CompanionQuestion& question, VintAnswerIds ids)
{
    // An error box without a failure of its own, such as a notice that the companion itself failed, names no numbers.
    EventObject details;
    if (question.look == Look::Error)
        details = DescribeFailure(question.failure.value_or(Failure{}));
    details.Add("message", ReplaceAll(question.html, L"\r\n", L"<br>"));

    EventObject data;
    data.Add("type", ToNumber(question.look))
        .Add("style", ToNumber(question.buttons))
        .Add("yesOrOkEventId", ids.accept)
        .Add("noOrCancelEventId", ids.decline)
        .Add("details", details);
    return {VintEventType::Dialog, data.ToText()};
}

VintEvent MakeDiskSpaceNeededEvent(uint64_t required_bytes)
{
    EventObject disks;
    for (const std::wstring& root : GetFixedDriveRoots())
    {
        if (const std::optional<uint64_t> free_bytes = QueryFreeDiskSpace(root))
            disks.Add(DriveKey(root.front()), *free_bytes);
    }
    return {VintEventType::DiskSpaceNeeded,
            EventObject().Add("requiredDiskSize", required_bytes).Add("disks", disks).ToText()};
}

VintEvent MakeSpecWarningEvent(const SpecWarning& warning, VintAnswerIds ids)
{
    EventObject required;
    required.Add("osVersion", OrUnknown(FindVersionName(kOsVersionNames, warning.os_version)))
        .Add("is64bitOnly", warning.x64_only)
        .Add("dxVersion", OrUnknown(FindVersionName(kDirectXNames, static_cast<int32_t>(warning.dx_version))));

    EventObject present;
    present.Add("osVersion", OrUnknown(FindVersionName(kOsVersionNames, GetOsVersionKey() & ~kServicePackBits)))
        .Add("is64bit", IsNativeX64())
        .Add("dxVersion", OrUnknown(FindOwnDirectXName()));

    EventObject data;
    data.Add("warningType", ToNumber(warning.kind))
        .Add("ignoreEventId", ids.accept)
        .Add("cancelEventId", ids.decline)
        .Add("requiredSpec", required)
        .Add("userSpec", present);
    return {VintEventType::SpecWarning, data.ToText()};
}

std::string EscapeForVint(std::wstring_view text)
{
    constexpr std::string_view kUnsafe = "\"#$&+,;<=>?@[\\]^`{|}";

    std::string escaped;
    for (const unsigned char byte : ToUtf8String(text))
    {
        if (byte > ' ' && byte <= '~' && kUnsafe.find(static_cast<char>(byte)) == std::string_view::npos)
            escaped += static_cast<char>(byte);
        else
            escaped += ToUtf8String(Format(L"%%%02x", byte));
    }
    return escaped;
}

} // namespace qel

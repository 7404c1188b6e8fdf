/*
 * Turns a Failure into the texts and numbers that the player, the help page and the report get.
 * The first matching row of kMessages picks a string of the resource library, and
 * GetErrorMessageText joins it with the code and detail numbers. ChooseWhatIsTold comes before
 * that: it may replace the error with UnstableDisk and put the drives into its text, which that
 * code's row then prints. Nothing is kept between calls, but the messages need a loaded resource
 * library.
 */
#include "services/report/error_info.h"

#include "foundation/base/enums.h"
#include "foundation/machine/disk_health.h"
#include "foundation/text/display.h"
#include "foundation/text/format.h"
#include "foundation/text/strings.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/settings/settings.h"

#include <algorithm>

namespace qel {
namespace {

/// What a message's "%s" is filled with.
enum class Argument
{
    None,
    Text,
    CompactedText,
};

// A row matches by code, and each optional member that is set narrows it further.
struct Message
{
    ErrorCode code;
    Text text;
    Argument argument = Argument::None;
    std::optional<ErrorResult> only_result = {};
    // The empty default is found at the start of every string, so it excludes nothing.
    std::wstring_view only_mentioning = {};
    // The limit itself is excluded: a Download failure with RemoteFileInvalid and a detail equal
    // to kFirstInternetError skips the server file row and gets the general download message.
    std::optional<uint64_t> only_detail_below = {};

    bool Describes(const Failure& error) const
    {
        return code == error.code && (!only_result || *only_result == error.result) &&
               error.what.find(only_mentioning) != std::wstring::npos &&
               (!only_detail_below || error.detail < *only_detail_below);
    }
};

// The first row that describes an error is its message.
constexpr Message kMessages[] = {
    {ErrorCode::Initialization, Text::ErrorInitialization},
    {ErrorCode::TermsUnavailable, Text::ErrorTermsUnavailable},
    {ErrorCode::NotInstalled, Text::ErrorNotInstalled},
    {ErrorCode::GameFileMissing, Text::ErrorGameFileMissing, Argument::CompactedText},
    {.code = ErrorCode::GameStart,
     .text = Text::ErrorUnsupportedArchitecture,
     .only_result = ErrorResult::UnsupportedArchitecture},
    {ErrorCode::GameStart, Text::ErrorGameStart, Argument::CompactedText},
    {ErrorCode::LoginUnreachable, Text::ErrorLoginUnreachable},
    {ErrorCode::LoginRefused, Text::ErrorLoginRefused},
    {ErrorCode::OneTimeCode, Text::ErrorOneTimeCode},
    {.code = ErrorCode::Install, .text = Text::ErrorPackagePartMissing, .only_result = ErrorResult::PackagePartMissing},
    {ErrorCode::Install, Text::ErrorInstall},
    {ErrorCode::UninstallEntry, Text::ErrorUninstallEntry},
    {ErrorCode::InstallIncomplete, Text::ErrorInstallIncomplete},
    {ErrorCode::InstallRecords, Text::ErrorInstallRecords},
    {.code = ErrorCode::Prerequisite, .text = Text::ErrorPhysX, .only_mentioning = L"PhysX"},
    {ErrorCode::Prerequisite, Text::ErrorInstall},
    {ErrorCode::DamagedPackage, Text::ErrorDamagedPackage},
    {.code = ErrorCode::Patch, .text = Text::ErrorWebPage, .only_result = ErrorResult::WebPage},
    {.code = ErrorCode::Patch, .text = Text::ErrorUntoldLength, .only_result = ErrorResult::UntoldLength},
    {.code = ErrorCode::Patch, .text = Text::ErrorFaultyRelease, .only_result = ErrorResult::BadList},
    {ErrorCode::Patch, Text::ErrorPatch},
    {ErrorCode::PatchFolder, Text::ErrorGameFolderMissing},
    {ErrorCode::RestoreFolder, Text::ErrorRestoreFolder},
    {ErrorCode::RestoreLocation, Text::ErrorRestoreLocation},
    {ErrorCode::GameFolderMissing, Text::ErrorGameFolderMissing},
    {.code = ErrorCode::Download, .text = Text::ErrorWebPage, .only_result = ErrorResult::WebPage},
    {.code = ErrorCode::Download,
     .text = Text::ErrorServerFile,
     .only_result = ErrorResult::RemoteFileInvalid,
     .only_detail_below = kFirstInternetError},
    {ErrorCode::Download, Text::ErrorDownload},
    {ErrorCode::DiskFull, Text::ErrorDiskFull},
    {ErrorCode::Recover, Text::ErrorRecover},
    {ErrorCode::UnstableDisk, Text::ErrorUnstableDisk, Argument::Text},
};

constexpr size_t kCompactedLength = 38;

/// "(43914, 112)": the stage and the result in one number, and the detail.
std::wstring DetailText(const Failure& error)
{
    // The two are added, not written side by side: a stage numbered 43900 and a result numbered 14
    // would show as 43914.
    return Format(L"(%u, %llu)", ToNumber(error.stage) + ToNumber(error.result), error.detail);
}

std::wstring CodeText(const Failure& error)
{
    return Format(L"ERROR CODE = %d", error.code);
}

} // namespace

std::wstring GetErrorMessage(const Failure& error)
{
    // Narrow rows must stand before the general row of their code. GameStart with
    // UnsupportedArchitecture stops at its own row, and any other result goes on to
    // ErrorGameStart; in the opposite order the narrow row would never be reached.
    const auto* message = std::ranges::find_if(kMessages, [&](const Message& row) { return row.Describes(error); });
    if (message == std::end(kMessages))
        return {};

    const std::wstring text = LoadString(message->text);
    // Such a text bypasses Format, so a percent sign in it is shown as it stands.
    if (message->argument == Argument::None)
        return text;
    return Format(text, message->argument == Argument::CompactedText ? CompactPath(error.what, kCompactedLength)
                                                                     : error.what);
}

std::wstring GetErrorMessageText(const Failure& error)
{
    // The summary string in the library has to take its arguments in this order: message, code,
    // detail. For a code without a row the message is empty, but the numbers still appear.
    return Format(LoadString(Text::ErrorSummary), GetErrorMessage(error), CodeText(error), DetailText(error));
}

std::wstring GetErrorCodeText(const Failure& error)
{
    return CodeText(error) + L' ' + DetailText(error);
}

std::wstring GetErrorPageUrl(const Failure& error)
{
    // The result goes out alone here, without the stage that DetailText adds to it.
    return Format(L"%s/QEL/HTML/error_page.html?main_error_code=%d&sub_error_code=%u",
                  GetSetting(Setting::ErrorPageUrl), error.code, error.result);
}

ToldFailure ChooseWhatIsTold(const Failure& failure)
{
    // The drives are queried only for failures that a disk could have caused; others return
    // unchanged.
    if (!IsDiskRelatedError(failure))
        return {failure, failure};
    const std::vector<std::wstring> drives = smart::CheckUnstablePhysicalDrives();
    if (drives.empty())
        return {failure, failure};

    // Detail, result and stage are kept, so the numbers still point to the original cause. The
    // original text is dropped, and what stays empty in the reported copy.
    const Failure reported{
        .detail = failure.detail, .result = failure.result, .stage = failure.stage, .code = ErrorCode::UnstableDisk};
    Failure shown = reported;
    // The row for UnstableDisk uses Argument::Text, so the whole list is shown, without being
    // compacted.
    shown.what = Join(drives, L", ");
    return {reported, std::move(shown)};
}

bool IsDiskRelatedError(const Failure& error)
{
    // What the external installer engine answers when the disk lets it down.
    constexpr int32_t kEngineDiskResult = -20;
    constexpr uint16_t kEngineDiskDetail = 17;

    const ULARGE_INTEGER detail{.QuadPart = error.detail};
    switch (error.result)
    {
    case ErrorResult::ReadFile:
        // Other read errors, such as a denied access, say nothing about the disk's condition.
        return error.detail == ERROR_CRC;
    case ErrorResult::ChecksumMismatch:
        return true;
    case ErrorResult::InstallerEngine:
        // Either half of the detail is enough. A low half of 0xFFFFFFEC is -20 as a signed number,
        // and a detail of 0x0000001100000000 has 17 in the low word of its high half.
        return static_cast<int32_t>(detail.LowPart) == kEngineDiskResult ||
               LOWORD(detail.HighPart) == kEngineDiskDetail;
    default:
        return false;
    }
}

} // namespace qel

#include "app/qel_main.h"
#include "foundation/process/process.h"
#include "foundation/text/format.h"
#include "services/companion/companion.h"
#include "windows/webview/launcher_links.h"

namespace qel {

bool CQELMain::CheckGameMaintenance()
{
    if (game_.Maintenance().IsAvailable(options_.game_code))
        return true;

    if (const GameMaintenanceInfo& maintenance = game_.GetMaintenanceInfo();
        !Companion().ReportMaintenance(maintenance))
        prompts_.ShowGameMaintenance(maintenance);
    return false;
}

PanelPage CQELMain::ResolvePanelLink(PanelKind kind) const
{
    const CQELGameInfo& info = game_.Info();
    const bool is_install = kind == PanelKind::Install;
    const std::wstring link = game_.GetPanelImageUrl(options_.serial_text, options_.sid, kind);
    const Size size = is_install ? Size{info.install_panel_image_width, info.install_panel_image_height}
                                 : Size{info.patch_panel_image_width, info.patch_panel_image_height};

    if (IsQorLink(link))
    {
        if (const auto placed = GetQorPopupInfo(link, options_.serial_text,
                                                is_install ? Placement::InstallPanel : Placement::PatchPanel))
            return {placed->popup_url, {placed->width, placed->height}};
        return {GetQorAlternativeUrl(link), size};
    }

    const std::optional<std::wstring> whole_window = IsWebViewLink(link) ? GetWebViewLinkUrl(link) : std::nullopt;
    return {whole_window.value_or(link), size, whole_window.has_value()};
}

/// A game that has asked for its own patch gets a moment to end by itself.
void CQELMain::EndCallerProcess() const
{
    constexpr Milliseconds kGrace = 5s;
    if (options_.process_id == 0)
        return;

    EnableDebugPrivilege();
    const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, options_.process_id));
    if (process && !WaitForAny({process.Get()}, kGrace))
        TerminateProcessById(options_.process_id);
}

void CQELMain::ShowErrorSummary()
{
    if (!options_.stealth)
        prompts_.ShowRecordedError();
}

/// Whoever made the link reads neither the log nor stderr: the error keeps the log, and goes to the player and the
/// reports.
void CQELMain::RecordLinkRefusal(ErrorCode code, PatchVerdict verdict)
{
    reporter_.SetError(code, ErrorResult::RefusedLink, 0,
                       Format(L"%s (patchurl: %s, patchdir: %s, patchcmd: %s)", DescribeRefusal(verdict),
                              options_.patch_url, options_.patch_folder, options_.patch_command));
}

} // namespace qel

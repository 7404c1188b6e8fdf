/*
 * Decides which mode a run ends up in and whether its patch request is allowed. The functions work
 * on facts that the caller has gathered and hand back a verdict, a mode or a text; they open no
 * files and ask the player nothing. Where several conditions hold at once, the order of the checks
 * sets which one wins, so reordering them changes the result.
 */
#include "app/run/mode_rules.h"

#include "engine/lists/setup_location.h"
#include "foundation/net/url.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "services/locale/text_ids.h"
#include "services/settings/settings.h"

#include <algorithm>

namespace qel {

bool IsOwnPatchLocation(std::wstring_view locations, std::wstring_view setup_url)
{
    const std::optional<Url> setup = ParseUrl(SetupLocation::Parse(setup_url).url);
    const std::wstring domain = ToLower(Trim(GetSetting(Setting::DownloadNetworkSuffix), L"./"));
    // An empty list passes, since `all_of` holds when there is nothing to check. A single location
    // that can't be parsed or is on another host fails the whole list.
    return std::ranges::all_of(SplitNonEmpty(locations, L";"), [&](std::wstring_view location) {
        const std::optional<Url> url = ParseUrl(location);
        // The dot put before both sides makes the match start at a label. With the domain "b.c",
        // the hosts "b.c" and "a.b.c" pass, but "xb.c" doesn't. An empty domain has to be ruled
        // out first, or it would match on a final dot alone.
        return url && ((setup && url->host == setup->host) ||
                       (!domain.empty() && (L'.' + url->host).ends_with(L'.' + domain)));
    });
}

std::optional<Text> AgeGateRefusal(LaunchMode mode, int8_t age, uint8_t rating)
{
    using enum LaunchMode;
    const bool gated = mode == Launch || mode == Install || mode == Restore;
    // A rating equal to the age lets the player through: 18 passes at 18.
    if (!gated || age < 0 || rating <= age)
        return std::nullopt;
    // An age of 0 gets a text of its own: with a rating of 12 it gives AgeUnknown, while an age of
    // 11 gives AgeTooLow.
    return age == 0 ? Text::AgeUnknown : Text::AgeTooLow;
}

bool IsGamePath(std::wstring_view path, const std::optional<std::wstring>& root)
{
    return root && IsAbsolutePath(path) && IsSameOrInsideFolder(path, *root);
}

PatchVerdict JudgePatchRequest(const PatchRequest& request)
{
    // A restore that finds no location of its own falls back on the command line's.
    const bool uses_location = request.mode == LaunchMode::Patch || request.mode == LaunchMode::Restore;
    // Holds for every run, a link's or not; the folder and program are judged for links alone.
    if (uses_location && !IsOwnPatchLocation(request.locations, request.setup_url))
        return PatchVerdict::ForeignLocation;
    if (!request.from_link)
        return PatchVerdict::Accepted;

    // A batch file would hand the whole command to the command interpreter. Paths are judged where they really lead,
    // for a folder of the game's may be a link to any other.
    const LinkFacts& link = request.link;
    // A folder that wasn't given passes, but one that was given and couldn't be resolved leaves
    // `link.folder` empty and is refused. The program below follows the same rule.
    const bool folder_is_the_games = request.folder.empty() || (link.folder && IsGamePath(*link.folder, link.root));
    const bool program_is_the_games =
        request.program.empty() ||
        (link.program && IsGamePath(*link.program, link.root) && link.program_is_windows_program);
    if (!folder_is_the_games || !program_is_the_games)
        return PatchVerdict::OutsideTheGame;
    return link.program_is_unvouched_launcher ? PatchVerdict::UnvouchedLauncher : PatchVerdict::Accepted;
}

std::wstring_view DescribeRefusal(PatchVerdict verdict)
{
    switch (verdict)
    {
    case PatchVerdict::OutsideTheGame:
        return L"A link names a patch folder outside the game, or a command that is no program of the game";
    case PatchVerdict::UnvouchedLauncher:
        return L"A link's command names a program of ours that might not keep a link's limits: a launcher of another "
               L"build, or a setup program";
    case PatchVerdict::ForeignLocation:
        return L"A link names a patch location on none of the game's hosts";
    case PatchVerdict::Accepted:
        break;
    }
    return L"";
}

LaunchMode ResolveManifestLaunch(bool installed, std::optional<bool> stale)
{
    if (!installed)
        return LaunchMode::Install;

    // Without a folder to compare with, the patch finds out what is there.
    return stale.value_or(true) ? LaunchMode::Patch : LaunchMode::Launch;
}

VersionVerdict JudgeVersions(const VersionState& state)
{
    // A needed reinstall outranks an emergency patch, and also stands in for one that has no
    // location to patch from.
    if (state.reinstall_needed)
        return state.legacy_copy ? VersionVerdict::KeepLegacyCopy : VersionVerdict::Reinstall;
    if (!state.emergency_patch_needed)
        return VersionVerdict::AsAsked;
    return state.has_emergency_location ? VersionVerdict::EmergencyPatch : VersionVerdict::Reinstall;
}

LaunchMode ResolveLegacyCopy(std::optional<bool> removed)
{
    // Compares the optional itself, so only an explicit "no" gives None. An empty answer isn't
    // equal to false and launches, as "yes" does; `!removed` would turn that around.
    return removed == false ? LaunchMode::None : LaunchMode::Launch;
}

LaunchMode ResolveRestore(bool described)
{
    return described ? LaunchMode::Restore : LaunchMode::Install;
}

LaunchResolution ResolveLaunch(const LaunchState& state)
{
    // A newer file list comes before the flag, whose URL is then left unused.
    if (state.update_location)
        return {LaunchMode::Update, state.update_location, false};
    if (state.flag.kind != RestoreKind::None)
    {
        // Only a failed launch leads to Restore; the other kinds patch as an Update, yet both are
        // marked as a flagged restore.
        const LaunchMode mode = state.flag.kind == RestoreKind::LaunchFailed ? LaunchMode::Restore : LaunchMode::Update;
        return {mode, state.flag.restore_url, true};
    }
    return {state.installed ? LaunchMode::Launch : LaunchMode::Install, std::nullopt, false};
}

} // namespace qel

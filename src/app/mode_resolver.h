#pragma once

#include "app/command_line.h"

#include <functional>

namespace qel {

class CRestoreInfo;
class RFMManifestPair;

/// Whether each of the ";"-separated `locations` is on the host of `setup_url` or on the publisher's download network.
bool IsOwnPatchLocation(std::wstring_view locations, std::wstring_view setup_url);

/// Turns the mode that was asked for into the one that the state of the machine calls for.
/// It changes the options' mode, and their patch location where it finds one.
class ModeResolver
{
public:
    /// `confirm_uninstall` has the player remove the installed game. All must outlive the resolver.
    ModeResolver(RunOptions& options, const CGame& game, RFMManifestPair& manifests, CRestoreInfo& restore,
                 std::function<bool()> confirm_uninstall);

    void ResolveMode();

    /// A launch has become a reinstall, which the player should be told.
    bool NeedsReinstallNotice() const { return reinstall_notice_; }

    /// The patch location is the one that an earlier run left in the game's folder.
    bool IsFlaggedRestore() const { return flagged_restore_; }

private:
    bool PassesAgeGate() const;
    bool IsAcceptablePatch() const;
    LaunchMode ResolveManifestLaunch() const;
    LaunchMode ResolveVersions();
    LaunchMode KeepLegacyInstall();
    LaunchMode ResolveRestore();
    LaunchMode ResolveLaunch();

    RunOptions& options_;
    const CGame& game_;
    RFMManifestPair& manifests_;
    CRestoreInfo& restore_;
    const std::function<bool()> confirm_uninstall_;
    bool reinstall_notice_ = false;
    bool flagged_restore_ = false;
};

} // namespace qel

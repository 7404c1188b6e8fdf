#pragma once

#include "app/flows/run_context.h"
#include "app/run/command_line.h"
#include "app/run/mode_rules.h"
#include "services/prompt/message_prompt.h"

#include <functional>
#include <optional>

namespace qel {

class CRestoreInfo;
class RFMManifestPair;

/// Turns the mode that was asked for into the one that the state of the machine calls for, by the rules of
/// `mode_rules.h`: it finds out what they need, in their order and only as far as they go, and asks the player.
/// It settles the mode, and the patch location and folder where it finds them.
class ModeResolver
{
public:
    /// `prompts` tells a player who is too young. `confirm_uninstall` has the player remove the installed game.
    /// All must outlive the resolver.
    ModeResolver(const RunOptions& options, RunSettled& settled, const CGame& game, RFMManifestPair& manifests,
                 CRestoreInfo& restore, MessagePromptInterface& prompts, std::function<bool()> confirm_uninstall);

    void ResolveMode();

    /// A launch has become a reinstall, which the player should be told.
    bool NeedsReinstallNotice() const { return reinstall_notice_; }

    /// The patch location is the one that an earlier run left in the game's folder.
    bool IsFlaggedRestore() const { return flagged_restore_; }

    /// Why a link was refused what it asked for, which stopped the run; empty when nothing was refused.
    std::optional<PatchVerdict> LinkRefusal() const { return refusal_; }

private:
    bool PassesAgeGate();
    bool IsAcceptablePatch();
    LaunchMode ResolveManifestLaunch() const;
    LaunchMode ResolveVersions();
    LaunchMode KeepLegacyCopy();
    LaunchMode ResolveRestore();
    LaunchMode ResolveLaunch();

    const RunOptions& options_;
    RunSettled& settled_;
    const CGame& game_;
    RFMManifestPair& manifests_;
    CRestoreInfo& restore_;
    MessagePromptInterface& prompts_;
    const std::function<bool()> confirm_uninstall_;
    bool reinstall_notice_ = false;
    bool flagged_restore_ = false;
    std::optional<PatchVerdict> refusal_;
};

} // namespace qel

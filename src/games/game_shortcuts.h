#pragma once

#include "games/game.h"

namespace qel {

/// Puts a link to the publisher's home page into the Start menu, unless it is there. Needs COM.
void CreateHomepageShortcut();

/// Keeps a game's recorded Internet shortcuts up to date.
class CShortcutModifier
{
public:
    explicit CShortcutModifier(const CGame& game) : game_(game) {}

    /// Points them at the game's `shortcut_default_target`. False when there are some and all failed. Needs COM.
    bool ModifyShortcuts() const;

private:
    const CGame& game_;
};

} // namespace qel

#pragma once

#include "games/launcher_environment.h"

namespace qel {

/// Looks after the launcher's own font.
class FontLoader
{
public:
    /// Brings the file up to date if that can be done, and gives whichever file is there to the skin.
    /// Call it on the thread that shows the windows, after `InitControlEngine`.
    static void Update(FontHome home);
};

} // namespace qel

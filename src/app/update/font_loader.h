#pragma once

#include "games/launcher_environment.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

class CSimpleXmlNode;

struct PublishedFont
{
    std::wstring url;

    /// A list that says 0 gives none, and has the font downloaded at every start.
    std::optional<uint32_t> checksum;
};

/// The launcher's font as the resource list names it. Empty when it names none, or a checksum that no file can have.
std::optional<PublishedFont> ReadFontEntry(const CSimpleXmlNode& resource_list);

/// Looks after the launcher's own font.
class FontLoader
{
public:
    /// Brings the file up to date if that can be done, and gives whichever file is there to the skin.
    /// Call it on the thread that shows the windows, after `InitControlEngine`.
    static void Update(FontHome home);
};

} // namespace qel

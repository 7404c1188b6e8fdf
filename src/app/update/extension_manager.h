#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

class CSimpleXmlNode;

struct PublishedModule
{
    std::wstring url;
    uint32_t checksum = 0;
};

/// The installer engine that the extensions' description names. Empty when it names none, or a checksum that no
/// file can have.
std::optional<PublishedModule> ReadExtensionDescription(const CSimpleXmlNode& description);

/// Looks after "kelvane.dll", the installer engine, in the launcher's data folder.
class ExtensionManager
{
public:
    /// False only when a download was needed and failed. The old module is then as it was.
    static bool Update();
};

} // namespace qel

#pragma once

#include "foundation/registry/registry.h"

#include <string>
#include <vector>

namespace qel {

/// Registry writes that can be taken back. A rollback deletes only the keys and values that these writes created, and
/// puts back what they replaced, so another program's records that were there before stay as they were.
class RegistryJournal
{
public:
    /// `RegSetValueByPath`, noting first what was there.
    bool SetValue(std::wstring_view key, const std::wstring& name, const RegistryValue& value,
                  RegistryView view = RegistryView::Bits32);

    /// Takes over the writes of `other`, which are then this journal's to take back.
    void Adopt(RegistryJournal&& other);

    /// Newest first. Keeps the last error.
    void Rollback();

private:
    struct Write
    {
        std::wstring key;
        std::wstring name;
        RegistryView view;
        RegistryValue before;
        std::vector<std::wstring> created_keys; ///< The key and those above it that were missing, deepest first.
    };

    std::vector<Write> writes_;
};

} // namespace qel

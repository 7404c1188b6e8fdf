#pragma once

#include "foundation/base/bytes.h"

namespace qel::test {

/// The launcher's code for one kind of outside data. One that needs files has them in the current folder.
struct Reader
{
    std::wstring_view name;

    /// Whether the input was taken as sound.
    bool (*read)(ByteView input);

    /// Turns a sample into what `read` takes, for a format that only the launcher writes.
    Bytes (*convert_sample)(ByteView sample) = nullptr;
};

/// Null for an unknown name.
const Reader* FindReader(std::wstring_view name);

} // namespace qel::test

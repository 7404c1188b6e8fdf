#pragma once

#include "foundation/base/bytes.h"

#include <optional>
#include <string>

namespace qel {

/// The file "zrmk.dat" (docs/formats.md), which gives this machine a random key that all its users share.
class CZrMachineKeyFile
{
public:
    /// Makes the file's folders. Empty when they can't be had.
    static std::optional<std::wstring> GetFilePath();

    /// Writes a new file, which changes the key and with it the machine identifier.
    static bool Create();

    /// 0 when the file is missing or damaged.
    static uint32_t ReadMachineKey();

    /// As `ReadMachineKey`, for a file's bytes.
    static uint32_t ParseMachineKey(ByteView file);
};

} // namespace qel

#pragma once

#include "ui/core/description.h"

#include <memory>

namespace qel {

struct CFileResInfo
{
    /// Keeps `bytes` alive.
    std::shared_ptr<const Bytes> archive;
    ByteView bytes;
};

/// What a skin's archive holds (docs/formats.md).
struct SkinArchive
{
    using Files = std::map<std::wstring, CFileResInfo, std::less<>>;

    /// Its children are the layouts.
    CCtrlResInfo root;
    Files files;
};

/// Gives whatever is sound: damaged layouts leave the files, and a cut entry those before it.
/// The result doesn't point into `bytes`.
SkinArchive ParseSkinArchive(ByteView bytes);

} // namespace qel

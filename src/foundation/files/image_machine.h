#pragma once

#include "foundation/base/bytes.h"

#include <string>

namespace qel {

/// The processor that a program or library is built for.
enum class ImageMachine
{
    Unknown, ///< Not a Windows image, or one for another processor.
    X86,
    X64,
};

/// From the first bytes of the image's file: its DOS header, and the file header that it points to.
ImageMachine ReadImageMachine(ByteView head);

/// The same for a file; `Unknown` when it can't be read.
ImageMachine GetImageMachine(const std::wstring& path);

} // namespace qel

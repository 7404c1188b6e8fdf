#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/com.h"
#include "foundation/base/unique.h"
#include "ui/core/geometry.h"

namespace qel {

/// A data object that offers `bytes` as global memory. Empty when memory runs out.
ComPtr<IDataObject> MakeDragData(CLIPFORMAT format, ByteView bytes);

/// Drags `bytes` until the mouse buttons are released or Esc is pressed.
/// `image`, if there is one, follows the pointer, which holds it at `grasp`.
void RunDrag(CLIPFORMAT format, ByteView bytes, UniqueGdi<HBITMAP> image, Point grasp);

} // namespace qel

#pragma once

#include "foundation/base/com.h"
#include "ui/core/geometry.h"

#include <vector>

namespace qel {

class CDropTarget;

/// The effect that the held keys ask for, if the source allows it; without keys, the first allowed of move, copy, link.
DWORD ChooseDropEffect(DWORD keys, DWORD allowed);

/// Receives data that is dragged over a window.
class CDropTargetContainer
{
public:
    CDropTargetContainer(const CDropTargetContainer&) = delete;
    CDropTargetContainer& operator=(const CDropTargetContainer&) = delete;

    /// Makes the window take these formats, best first. False when OLE refuses.
    bool Register(HWND window, std::vector<FORMATETC> formats);
    /// False when no window was registered.
    bool Revoke();

    /// What OLE calls. Null unless a window is registered.
    IDropTarget* DropTarget() const;

protected:
    CDropTargetContainer();
    virtual ~CDropTargetContainer();

    /// Data of a wanted format has come over the window, or moved within it. The medium is only lent.
    virtual void OnDataOver(const FORMATETC& format, const STGMEDIUM& medium, Point on_screen, DWORD& effect) = 0;
    virtual void OnDataDropped(const FORMATETC& format, const STGMEDIUM& medium, DWORD& effect) = 0;
    /// Also follows a drop.
    virtual void OnDataLeft() = 0;

private:
    friend class CDropTarget;

    ComPtr<CDropTarget> target_;
};

} // namespace qel

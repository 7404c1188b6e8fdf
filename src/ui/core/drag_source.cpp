#include "ui/core/drag_source.h"

#include "ui/core/data_object.h"

#include <algorithm>
#include <shlobj.h>

namespace qel {
namespace {

class CIDropSource final : public ComObject<IDropSource>
{
public:
    STDMETHODIMP QueryContinueDrag(BOOL escape_pressed, DWORD keys) override
    {
        if (escape_pressed)
            return DRAGDROP_S_CANCEL;
        return keys & (MK_LBUTTON | MK_RBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }

    STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

/// The shell's help in showing an image under the pointer. A drag goes on without it.
class CDragSourceHelper
{
public:
    void InitializeFromBitmap(UniqueGdi<HBITMAP> image, Point grasp, IDataObject& data) const
    {
        BITMAP header{};
        if (!helper_ || !GetObjectW(image.Get(), sizeof(header), &header))
            return;

        SHDRAGIMAGE drag_image{{header.bmWidth, header.bmHeight}, {grasp.x, grasp.y}, image.Get(), 0};
        const bool taken_over = SUCCEEDED(helper_->InitializeFromBitmap(&drag_image, &data));
        if (taken_over)
            static_cast<void>(image.Release());
    }

private:
    ComPtr<IDragSourceHelper> helper_ = ComPtr<IDragSourceHelper>::Create(CLSID_DragDropHelper, IID_IDragSourceHelper);
};

} // namespace

ComPtr<IDataObject> MakeDragData(CLIPFORMAT format, ByteView bytes)
{
    FORMATETC description{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{TYMED_HGLOBAL};
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!medium.hGlobal)
        return {};

    // An empty block can't be locked.
    if (void* block = GlobalLock(medium.hGlobal))
    {
        std::ranges::copy(bytes, static_cast<uint8_t*>(block));
        GlobalUnlock(medium.hGlobal);
    }

    ComPtr<IDataObject> data = MakeComObject<CIDataObject>();
    data->SetData(&description, &medium, TRUE);
    return data;
}

void RunDrag(CLIPFORMAT format, ByteView bytes, UniqueGdi<HBITMAP> image, Point grasp)
{
    const ComPtr<IDataObject> data = MakeDragData(format, bytes);
    if (!data)
        return;

    const CDragSourceHelper helper;
    helper.InitializeFromBitmap(std::move(image), grasp, *data.Get());

    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data.Get(), MakeComObject<CIDropSource>().Get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
}

} // namespace qel

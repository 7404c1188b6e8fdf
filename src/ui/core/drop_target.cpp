#include "ui/core/drop_target.h"

#include "foundation/base/com_object.h"
#include "ui/core/data_object.h"

#include <shlobj.h>

#include <memory>

namespace qel {

class CDropTarget final : public ComObject<IDropTarget>
{
public:
    CDropTarget(HWND window, CDropTargetContainer& container, std::vector<FORMATETC> formats)
        : window_(window), container_(&container), formats_(std::move(formats))
    {
    }

    /// OLE may hold on to this object after its container has gone.
    void Revoke()
    {
        RevokeDragDrop(window_);
        container_ = nullptr;
        offer_.reset();
    }

    STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override
    {
        if (!data)
            return E_INVALIDARG;

        *effect = ChooseDropEffect(keys, *effect);
        // Taken even while the keys ask for no effect that the source allows, so that the drag comes alive when they
        // change.
        offer_ = container_ ? FindOffer(*data) : nullptr;
        PassMove(at, *effect);

        POINT point{at.x, at.y};
        if (helper_)
            helper_->DragEnter(window_, data, &point, *effect);
        return S_OK;
    }

    STDMETHODIMP DragOver(DWORD keys, POINTL at, DWORD* effect) override
    {
        POINT point{at.x, at.y};
        if (helper_)
            helper_->DragOver(&point, *effect);

        *effect = ChooseDropEffect(keys, *effect);
        PassMove(at, *effect);
        return S_OK;
    }

    STDMETHODIMP DragLeave() override
    {
        if (helper_)
            helper_->DragLeave();
        EndOffer();
        return S_OK;
    }

    STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override
    {
        if (!data)
            return E_INVALIDARG;

        POINT point{at.x, at.y};
        if (helper_)
            helper_->Drop(data, &point, *effect);

        *effect = ChooseDropEffect(keys, *effect);
        if (offer_ && *effect != DROPEFFECT_NONE)
        {
            if (const auto dropped = Fetch(*data, offer_->format))
                container_->OnDataDropped(dropped->format, dropped->medium, *effect);
        }
        EndOffer();

        // The source is never told that its data has moved, so it never deletes it.
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }

private:
    static std::shared_ptr<StoredData> Fetch(IDataObject& data, FORMATETC format)
    {
        STGMEDIUM medium{};
        return SUCCEEDED(data.GetData(&format, &medium)) ? std::make_shared<StoredData>(format, medium) : nullptr;
    }

    std::shared_ptr<StoredData> FindOffer(IDataObject& data) const
    {
        for (FORMATETC format : formats_)
        {
            if (data.QueryGetData(&format) == S_OK)
                return Fetch(data, format);
        }
        return nullptr;
    }

    void PassMove(POINTL at, DWORD& effect)
    {
        if (const std::shared_ptr<StoredData> offer = offer_)
            container_->OnDataOver(offer->format, offer->medium, {at.x, at.y}, effect);
        else
            effect = DROPEFFECT_NONE;
    }

    void EndOffer()
    {
        if (std::exchange(offer_, nullptr))
            container_->OnDataLeft();
    }

    HWND window_;
    CDropTargetContainer* container_;
    std::vector<FORMATETC> formats_;
    /// The data of the drag in hand, if it has a wanted format. Never set without a container.
    std::shared_ptr<StoredData> offer_;
    ComPtr<IDropTargetHelper> helper_ = ComPtr<IDropTargetHelper>::Create(CLSID_DragDropHelper, IID_IDropTargetHelper);
};

DWORD ChooseDropEffect(DWORD keys, DWORD allowed)
{
    if (keys & MK_CONTROL)
        return allowed & (keys & MK_SHIFT ? DROPEFFECT_LINK : DROPEFFECT_COPY);
    if (keys & MK_SHIFT)
        return allowed & DROPEFFECT_MOVE;

    for (const DWORD effect : {DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_LINK})
    {
        if (allowed & effect)
            return effect;
    }
    return DROPEFFECT_NONE;
}

CDropTargetContainer::CDropTargetContainer() = default;

CDropTargetContainer::~CDropTargetContainer()
{
    Revoke();
}

bool CDropTargetContainer::Register(HWND window, std::vector<FORMATETC> formats)
{
    Revoke();
    ComPtr<CDropTarget> target = MakeComObject<CDropTarget>(window, *this, std::move(formats));
    if (FAILED(RegisterDragDrop(window, target.Get())))
        return false;

    target_ = std::move(target);
    return true;
}

bool CDropTargetContainer::Revoke()
{
    const ComPtr<CDropTarget> target = std::move(target_);
    if (target)
        target->Revoke();
    return static_cast<bool>(target);
}

IDropTarget* CDropTargetContainer::DropTarget() const
{
    return target_.Get();
}

} // namespace qel

#include "ui/core/anchor_ctrl.h"

#include "ui/core/description.h"

namespace qel {

bool CAnchorCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    SetFlag(ControlFlag::Visible, false);
    return true;
}

void CAnchorCtrl::OnCreate(const CCtrlResInfo& description)
{
    CControl::OnCreate(description);
    guide_.Parse(*this, description.GetAttribute(L"type"));
}

} // namespace qel

#include "ui/core/anchor_ctrl.h"

#include "ui/core/description.h"

namespace qel {

bool CAnchorCtrl::LoadAttributes(const CCtrlResInfo& description)
{
    if (!CControl::LoadAttributes(description))
        return false;

    SetFlag(ControlFlag::Visible, false);
    expression_ = description.GetAttribute(L"type");
    return true;
}

void CAnchorCtrl::OnCreate(const CCtrlResInfo* description)
{
    CControl::OnCreate(description);
    guide_.Parse(*this, expression_);
}

} // namespace qel

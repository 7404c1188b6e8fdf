#pragma once

#include "ui/core/control.h"

namespace qel {

/// "anchor": an invisible guide line, which other controls' anchors refer to by its name.
class CAnchorCtrl : public CControl
{
public:
    const CAnchor& Guide() const { return guide_; }

protected:
    bool LoadAttributes(const CCtrlResInfo& description) override;
    void OnCreate(const CCtrlResInfo* description) override;
    void OnDestroy() override { guide_.Reset(); }

private:
    std::wstring expression_;
    CAnchor guide_;
};

} // namespace qel

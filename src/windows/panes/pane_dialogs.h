#pragma once

#include "engine/lists/size_account.h"
#include "foundation/base/failure.h"
#include "foundation/window/question.h"

#include <string>
#include <vector>

namespace qel {

/// The windows that a pane opens over its own frame. The frames provide them, since a pane knows no frame; the one
/// that opens a pane hands them in.
class PaneDialogsInterface
{
public:
    /// Setting the event `auto_close` answers `Cancel`.
    virtual Answer ShowMessageBox(HWND owner, const std::wstring& html, Buttons buttons, Look look,
                                  HANDLE auto_close) = 0;

    /// Gives the failure as it was told, which may be another (a failing disk's drives).
    virtual Failure ShowFailure(HWND owner, const Failure& failure) = 0;

    virtual void ShowPatchDriveLack(HWND owner, const std::vector<SizeShortage>& drives) = 0;

protected:
    ~PaneDialogsInterface() = default;
};

} // namespace qel

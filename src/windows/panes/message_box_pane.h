#pragma once

#include "windows/panes/extra_pane.h"

namespace qel {

class CExtraPaneMessageBox : public PagePane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_messagebox";

    void Setup(std::wstring_view html, Buttons buttons, Look look);

    /// Cancels once `event` is set, from any thread.
    void CloseWhenSet(HANDLE event);

private:
    void OnClick(std::wstring_view button) override;
    void OnConfirm() override;
    void OnTimer(TimerId timer, uint32_t cookie) override;

    static void OpenErrorPage();

    HANDLE auto_close_ = nullptr;
};

} // namespace qel

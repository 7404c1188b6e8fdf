#pragma once

#include "windows/panes/extra_pane.h"

namespace qel {

class CExtraPaneMessageBox : public PagePane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_messagebox";

    void Setup(std::wstring_view html, Buttons buttons, Look look);

    /// Where the help button leads, for a box that offers one.
    void OfferErrorPage(std::wstring address) { error_page_ = std::move(address); }

    /// Cancels once `event` is set, from any thread.
    void CloseWhenSet(HANDLE event);

private:
    void OnClick(std::wstring_view button) override;
    void OnConfirm() override;
    void OnTimer(TimerId timer, uint32_t cookie) override;

    void OpenErrorPage() const;

    HANDLE auto_close_ = nullptr;
    std::wstring error_page_;
};

} // namespace qel

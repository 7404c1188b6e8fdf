#pragma once

#include "windows/panes/extra_pane.h"

namespace qel {

struct GameMaintenanceInfo;

/// Says that this PC is registered for the account, and closes itself after five seconds.
class CExtraPaneRegisteredPC : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_registeredpc";

    bool IsDontOpenChecked() const;

private:
    void OnCreate(const CCtrlResInfo* description) override;
    void OnTimer(TimerId timer, uint32_t cookie) override;

    static constexpr int kSecondsShown = 5;
    int seconds_left_ = kSecondsShown;
};

/// The same for a one-time code that was confirmed.
class CExtraPaneVopassComplete : public CExtraPaneRegisteredPC
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_vopass_complete";
};

class ExtraPaneGameMaintenance : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_game_maintenance";

    void SetInfo(const GameMaintenanceInfo& maintenance);
};

/// Says that the game wasn't found. To confirm is to search for it.
class ExtraPaneRecoverNotice : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_recover_notice";

    void SetGame(const std::wstring& name);

private:
    void OnClick(std::wstring_view button) override;
};

/// Shows where the game was found, and asks whether to recover it there.
class ExtraPaneRecoverConfirm : public CExtraPane
{
public:
    static constexpr std::wstring_view kLayout = L"qel_pane_recover_confirm";

    void SetFolder(const std::wstring& game_name, const std::wstring& folder);

    /// The player cancelled in order to pick another folder.
    bool WantsSearch() const { return search_again_; }

private:
    void OnClick(std::wstring_view button) override;

    bool search_again_ = false;
};

} // namespace qel

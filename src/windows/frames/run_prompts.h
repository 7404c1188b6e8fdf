#pragma once

#include <optional>
#include <string>

namespace qel {

enum class RecoverChoice
{
    Recover,
    Search,
    GiveUp,
};

/// What the recover flow asks the player. Each is modal, without an owner.
class RecoverPromptInterface
{
public:
    virtual ~RecoverPromptInterface() = default;

    /// The game wasn't found where it should be: search for it, or give up.
    virtual RecoverChoice ShowRecoverNotice(const std::wstring& game_name) = 0;

    /// The game is in `folder`: recover it from there, search elsewhere, or give up.
    virtual RecoverChoice ShowRecoverConfirm(const std::wstring& game_name, const std::wstring& folder) = 0;

    /// The system's folder picker, over the active window. Empty when the player cancels.
    virtual std::optional<std::wstring> BrowseForFolder(const std::wstring& title) = 0;
};

} // namespace qel

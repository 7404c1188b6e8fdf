#pragma once

#include "foundation/base/unique.h"

#include <string>

namespace qel {

/// Guards replacing the launcher's own files.
constexpr wchar_t kUpdateLockName[] = L"Global\\_UPDATE_INSTANCE_{7CD10F87-B120-4B7F-B4B7-BCD2FC2B5800}";

/// Guards the run history.
constexpr wchar_t kHistoryLockName[] = L"Global\\_HISTORY_INSTANCE_{12AC9095-9476-4c5f-852F-B8C158297F1E}";

/// Guards the restore check of one game.
std::wstring MakeRestoreCheckLockName(uint32_t game_code);

/// The event that a launcher holds while it serves that game.
std::wstring MakeSingleInstanceEventName(uint32_t game_code);

/// A named mutex that the launchers of all users meet on.
class CInterProcLock
{
public:
    /// Holds the lock for a scope, if it gets it: ask `IsOwned` before doing the guarded work.
    /// A lock whose owner died counts as free.
    class Holder
    {
    public:
        enum class Mode
        {
            Wait, ///< Up to five minutes, or until the event `cancel` is set.
            Try,
        };

        explicit Holder(const CInterProcLock& lock, Mode mode = Mode::Wait, HANDLE cancel = nullptr);
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder();

        bool IsOwned() const { return owned_ != nullptr; }

    private:
        HANDLE owned_ = nullptr;
    };

    /// When the mutex can be neither made nor opened, no holder ever owns it.
    explicit CInterProcLock(const std::wstring& name);

private:
    UniqueHandle mutex_;
};

} // namespace qel

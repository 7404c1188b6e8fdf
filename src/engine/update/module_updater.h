#pragma once

#include "foundation/process/inter_proc_lock.h"

#include <optional>
#include <string_view>

namespace qel {

class JsonValue;

enum class HostProgram
{
    Launcher,   ///< "QEL.exe"
    Launcher64, ///< "QEL64.exe"
};

/// One file of the update list.
struct UpdateEntry
{
    std::wstring name;
    std::wstring url;
    uint32_t checksum = 0;
};

/// The list's entry for `program`. Empty when it has none, or when any entry beside it is incomplete.
std::optional<UpdateEntry> FindHostEntry(const JsonValue& list, HostProgram program);

/// Keeps the host programs and the web-view package as the publisher's update list has them. All launchers of the
/// machine take turns at it. Nothing is shown, and a failure leaves the old files in use.
class ModuleUpdater
{
public:
    ModuleUpdater(std::wstring list_url, std::wstring folder);

    /// True only when the program was replaced, which may be done while it runs.
    bool Update(HostProgram program) const;

    /// Patches the package on the calling thread. Leaves it for another time while the engine or the folder is busy.
    void UpdateWebViewPack() const;

private:
    JsonValue FetchList() const;
    void DeleteLeftovers() const;

    std::wstring list_url_;
    std::wstring folder_;
    CInterProcLock lock_{kUpdateLockName};
};

} // namespace qel

#pragma once

#include "engine/install/install_progress.h"
#include "engine/job/job_progress.h"
#include "engine/lists/size_account.h"
#include "games/game.h"
#include "services/companion/companion.h"

// The JSON texts that tell the companion app what happens. Their layout is fixed to the byte (docs/formats.md).

namespace qel {

enum class VintEventType : uint32_t
{
    PatchProgress = 0,
    InstallProgress = 1,
    ReportTick = 2,
    Dialog = 3,
    DiskSpaceNeeded = 4,
    DiskShortage = 5,
    SpecWarning = 6,
    Availability = 8,
};

struct VintEvent
{
    VintEventType type;
    std::string data; ///< A JSON object.

    /// Whether it is for the player to read or answer, which the launcher must not wait for.
    bool IsForPlayer() const { return type >= VintEventType::Dialog; }

    std::string ToText(uint32_t game_code) const;
};

/// What the companion app sends back to give each answer to a question.
struct VintAnswerIds
{
    uint64_t accept = 0;
    uint64_t decline = 0;
};

VintEvent MakePatchProgressEvent(const JobProgress& progress);
VintEvent MakeInstallProgressEvent(const InstallProgress& progress);
VintEvent MakeDiskShortageEvent(const std::vector<SizeShortage>& shortages);
VintEvent MakeAvailabilityEvent(const GameMaintenanceInfo& maintenance);

/// These two also read the log reporter.
VintEvent MakeReportTickEvent();
VintEvent MakeDialogEvent(const CompanionQuestion& question, VintAnswerIds ids);

/// These two also describe this machine, which for the warning can take seconds.
VintEvent MakeDiskSpaceNeededEvent(uint64_t required_bytes);
VintEvent MakeSpecWarningEvent(const SpecWarning& warning, VintAnswerIds ids);

/// UTF-8, with "%xx" for each byte that is unsafe in an address. A percent sign stays, so an address survives.
/// Not cut to fit: no event has room for a text as long as the event memory, and a longer event is refused whole.
std::string EscapeForVint(std::wstring_view text);

} // namespace qel

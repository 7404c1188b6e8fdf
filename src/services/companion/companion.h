#pragma once

#include "foundation/base/failure.h"

#include "foundation/base/win32.h"
#include "foundation/window/question.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How every layer reaches the companion app, whose link lives far above them. The records that the link carries
// belong to the layers that fill them: the link knows them by name here, and only its implementation by their fields.

namespace qel {

struct GameMaintenanceInfo;
struct InstallProgress;
struct JobProgress;
struct SizeShortage;
struct SpecWarning;

/// A message box, for the companion app to show.
struct CompanionQuestion
{
    std::wstring html;
    Buttons buttons = Buttons::Ok;
    Look look = Look::Plain;

    /// What an error box tells of, whose help page it offers.
    std::optional<Failure> failure = {};
};

/// What the launcher tells and asks the companion app, from any thread. This class itself is the link while there is
/// none, and each call answers as that: nothing is told and no question taken, so a caller that gets false or no
/// answer for a question or a notice shows its own window.
class CompanionLink
{
public:
    virtual ~CompanionLink() = default;

    virtual bool IsConnected() const;

    /// The threads that the companion app may pause and resume. Kept even while no companion app is attached.
    virtual void RegisterWorker(HANDLE thread);
    virtual void UnregisterWorker(HANDLE thread);

    /// The grid library's job, which is paused through the library rather than by its threads; null when it ends.
    virtual bool RegisterGridJob(void* job);

    /// The frame that the companion app's cancel closes.
    virtual bool RegisterFrame(HWND frame);

    /// Each true when the companion app got it, and shows it in the caller's place.
    virtual bool ReportPatchProgress(const JobProgress& progress);
    virtual bool ReportInstallProgress(const InstallProgress& progress);
    virtual bool ReportStep(); ///< The log reporter's step and stage, as they are now.
    virtual bool ReportDiskSpaceNeeded(uint64_t required_bytes);
    virtual bool ReportDiskShortage(const std::vector<SizeShortage>& shortages);
    virtual bool ReportMaintenance(const GameMaintenanceInfo& maintenance);

    /// Waits for the player's answer. Empty when the companion app didn't take the question.
    virtual std::optional<Answer> Ask(const CompanionQuestion& question);
    virtual std::optional<Answer> AskSpecWarning(const SpecWarning& warning);

    /// The text that the companion app left as its answer to the last question; empty without one.
    virtual std::wstring ReadReply();

    /// Asks the companion app to come to the front. False when it isn't there to.
    virtual bool ComeForward();
};

/// The link in use: one that answers as none until `SetCompanionLink` gives another.
CompanionLink& Companion();

/// Null takes the link away. A link must outlive every call that may still be made through it.
void SetCompanionLink(CompanionLink* link);

inline bool IsCompanionConnected()
{
    return Companion().IsConnected();
}

/// The class of the link's window, by which the companion app finds the launcher that serves a game.
std::wstring GetCompanionLinkClassName(uint32_t game_code);

} // namespace qel

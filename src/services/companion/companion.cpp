#include "services/companion/companion.h"

#include "foundation/base/immortal.h"
#include "foundation/text/format.h"

#include <atomic>

namespace qel {
namespace {

std::atomic<CompanionLink*> companion_link;

} // namespace

bool CompanionLink::IsConnected() const
{
    return false;
}

void CompanionLink::RegisterWorker(HANDLE) {}

void CompanionLink::UnregisterWorker(HANDLE) {}

bool CompanionLink::RegisterGridJob(void*)
{
    return false;
}

bool CompanionLink::RegisterFrame(HWND)
{
    return false;
}

bool CompanionLink::ReportPatchProgress(const JobProgress&)
{
    return false;
}

bool CompanionLink::ReportInstallProgress(const InstallProgress&)
{
    return false;
}

bool CompanionLink::ReportStep()
{
    return false;
}

bool CompanionLink::ReportDiskSpaceNeeded(uint64_t)
{
    return false;
}

bool CompanionLink::ReportDiskShortage(const std::vector<SizeShortage>&)
{
    return false;
}

bool CompanionLink::ReportMaintenance(const GameMaintenanceInfo&)
{
    return false;
}

std::optional<Answer> CompanionLink::Ask(const CompanionQuestion&)
{
    return std::nullopt;
}

std::optional<Answer> CompanionLink::AskSpecWarning(const SpecWarning&)
{
    return std::nullopt;
}

std::wstring CompanionLink::ReadReply()
{
    return {};
}

bool CompanionLink::ComeForward()
{
    return false;
}

CompanionLink& Companion()
{
    static Immortal<CompanionLink> absent;
    CompanionLink* const link = companion_link;
    return link ? *link : *absent;
}

void SetCompanionLink(CompanionLink* link)
{
    companion_link = link;
}

std::wstring GetCompanionLinkClassName(uint32_t game_code)
{
    return Format(L"9DK9-48-GW7038-983B-%X-E3G1-46PX-9UIG-0073", game_code);
}

} // namespace qel

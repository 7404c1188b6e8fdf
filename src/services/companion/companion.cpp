#include "services/companion/companion.h"

#include "foundation/text/format.h"

#include <atomic>

namespace qel {
namespace {

std::atomic<CompanionLink> companion_link;

} // namespace

LRESULT SendCompanionCommand(VintCommand command, const void* data)
{
    const CompanionLink link = companion_link;
    return link ? link(command, reinterpret_cast<LPARAM>(data)) : 0;
}

bool IsCompanionConnected()
{
    return SendCompanionCommand(VintCommand::IsConnected) != 0;
}

std::wstring ReadCompanionReply()
{
    std::wstring reply;
    SendCompanionCommand(VintCommand::ReadReply, &reply);
    return reply;
}

std::wstring GetCompanionLinkClassName(uint32_t game_code)
{
    return Format(L"9DK9-48-GW7038-983B-%X-E3G1-46PX-9UIG-0073", game_code);
}

void SetCompanionLink(CompanionLink link)
{
    companion_link = link;
}

} // namespace qel

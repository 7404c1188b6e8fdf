#include "foundation/process/companion.h"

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

void SetCompanionLink(CompanionLink link)
{
    companion_link = link;
}

} // namespace qel

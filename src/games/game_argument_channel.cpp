#include "games/game_argument_channel.h"

#include "foundation/base/last_error.h"
#include "foundation/json/json.h"
#include "foundation/process/shared_memory.h"
#include "foundation/text/format.h"

namespace qel {
namespace {

constexpr size_t kSectionSize = 4096;

} // namespace

bool GameArgumentChannel::Open(uint32_t game_code)
{
    base_name_ = Format(L"928-92E6B-97AD4AD4-%X-A43-CA66716-CD1625", game_code);
    event_.Reset(OpenEventW(EVENT_ALL_ACCESS, FALSE, (base_name_ + L"-56CA").c_str()));
    return static_cast<bool>(event_);
}

bool GameArgumentChannel::Write(std::wstring_view argument_text) const
{
    const std::string message = JsonValue(JsonObject{{L"executionArgument", argument_text}}).ToUtf8() + '\0';
    if (message.size() > kSectionSize)
        return FailWith(ERROR_INSUFFICIENT_BUFFER);

    SharedMemory section(kSectionSize);
    return section.Open(base_name_ + L"-20584EFFB1") && section.Write(AsBytes(message)) && SetEvent(event_.Get());
}

} // namespace qel

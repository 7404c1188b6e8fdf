#include "games/game_maintenance.h"

#include "foundation/json/json.h"
#include "services/locale/locale_manager.h"
#include "services/web/launcher_api.h"

namespace qel {
namespace {

constexpr Milliseconds kAnswerLifetime = 1min;

/// The publisher's testers create this event to get into a game during its maintenance.
bool IsMaintenanceWaived()
{
    return static_cast<bool>(UniqueHandle(OpenEventW(EVENT_ALL_ACCESS, FALSE, L"Zr.Event.MakeGameAvailable")));
}

} // namespace

bool GameMaintenance::IsAvailable(uint32_t game_code)
{
    if (CLocaleManager::GetInstance().GetRegion() != Region::Korea || IsMaintenanceWaived())
        return true;

    const bool has_answer = info_.game_code == game_code;
    if (has_answer && age_.Elapsed() < kAnswerLifetime)
        return info_.available;

    // While the publisher is silent, an old answer is better than none; another game's is not.
    return Query(game_code) || has_answer ? info_.available : true;
}

bool GameMaintenance::ParseJson(std::wstring_view text)
{
    info_ = {};

    const JsonValue json = JsonValue::Parse(text).value_or(JsonValue());
    const std::optional<int32_t> game_code = json[L"gamecode"].AsInt();
    const std::optional<bool> available = json[L"available"].AsBool();
    const std::optional<std::wstring> start_time = json[L"start_time"].AsString();
    const std::optional<std::wstring> end_time = json[L"end_time"].AsString();
    const std::optional<std::wstring> reason = json[L"reason"].AsString();
    const std::optional<std::wstring> link = json[L"related_link"].AsString();
    if (!game_code || !available.has_value() || !start_time || !end_time || !reason || !link)
        return false;

    info_.game_code = static_cast<uint32_t>(*game_code);
    if (!*available)
        info_ = {info_.game_code, false, *start_time, *end_time, *reason, *link};
    return true;
}

void GameMaintenance::Adopt(std::wstring_view text)
{
    if (ParseJson(text))
        age_.Restart();
}

bool GameMaintenance::Query(uint32_t game_code)
{
    const Result<HttpAnswer> answer = LauncherApiGetMaintenanceInfo(game_code);
    return answer && answer->status == http_status::kOk && ParseJson(answer->Text());
}

} // namespace qel

#include "engine/patch/restore_flag.h"

#include "engine/lists/state_file.h"
#include "foundation/base/enums.h"
#include "foundation/base/win32.h"
#include "foundation/json/json.h"
#include "games/reserved_names.h"

namespace qel {
namespace {

constexpr wchar_t kUrlMember[] = L"restore_url";
constexpr wchar_t kKindMember[] = L"restore_type";

} // namespace

bool WriteRestoreFlag(uint32_t game_code, const std::wstring& url, const std::wstring& folder, RestoreKind kind)
{
    const JsonValue flag = JsonObject{{kUrlMember, url}, {kKindMember, ToNumber(kind)}};
    return SaveStateText(GameStatePath(folder, OwnFile::RestoreFlag, game_code), flag.ToText());
}

RestoreFlag ReadRestoreFlag(uint32_t game_code, const std::wstring& folder)
{
    const std::wstring path = GameStatePath(folder, OwnFile::RestoreFlag, game_code);
    const std::wstring text = LoadStateText(path);
    if (text.empty() || !DeleteFileW(path.c_str()))
        return {};

    const JsonValue flag = JsonValue::Parse(text).value_or(JsonValue());
    const std::optional<std::wstring> url = flag[kUrlMember].AsString();
    const std::optional<int32_t> kind = flag[kKindMember].AsInt();
    if (!url || !kind)
        return {};
    return {*url, RestoreKind{*kind}};
}

void DeleteRestoreFlag(uint32_t game_code, const std::wstring& folder)
{
    DeleteFileW(GameStatePath(folder, OwnFile::RestoreFlag, game_code).c_str());
}

} // namespace qel

#include "games/game_shortcuts.h"

#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/shortcut.h"
#include "foundation/registry/registry_value.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/launcher_environment.h"
#include "services/settings/settings.h"

#include <algorithm>
#include <shlobj.h>

namespace qel {
namespace {

constexpr std::wstring_view kExecutableTarget = L"%Executable%";

/// The value of the game's key that records where the shortcut at `position` of its list was put.
std::wstring RecordName(size_t position)
{
    return Format(L"IconDestPath%d", position);
}

bool IsDesktopShortcutItem(const QELShortcutItem& item)
{
    return item.path.find(L"$DeskTop$") != std::wstring::npos;
}

/// Empty for a token without a value here, or a relative path, which would land wherever the launcher runs.
std::optional<std::wstring> ExpandShortcutPath(std::wstring_view path)
{
    const std::optional<std::wstring> expanded = ExpandPathTokens(path);
    return expanded && IsAbsolutePath(*expanded) ? expanded : std::nullopt;
}

/// The installed launcher, for its icon.
std::optional<std::wstring> FindLauncherHost()
{
    const std::optional<std::wstring> folder = GetLauncherDataFolder();
    if (!folder || !FileExists(JoinPath(*folder, kHostFileName)))
        return std::nullopt;
    return JoinPath(*folder, kHostFileName);
}

void RefreshShellIcons()
{
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

} // namespace

bool CGame::CreateShortcuts() const
{
    const std::vector<QELShortcutItem>& items = info_.shortcut_install_list;
    if (items.empty())
        return true;

    const std::optional<std::wstring> executable = GetExecutablePath();
    if (!executable)
        return false;

    const std::optional<std::wstring> root = GetRootPath();
    const std::wstring& default_target =
        info_.shortcut_default_target == kExecutableTarget ? *executable : info_.shortcut_default_target;

    for (size_t position = 0; position < items.size(); ++position)
    {
        const QELShortcutItem& item = items[position];
        std::wstring target = item.target.empty() ? default_target : item.target;
        if (root)
            target = ReplaceAll(target, L"%GameRootPath%", WithoutTrailingBackslash(*root));

        const std::optional<std::wstring> path = ExpandShortcutPath(item.path);
        if (path && CreateShortcut(target, *path, item.arg, *executable, item.index))
            WriteGameValue(RecordName(position), *path);
    }

    RefreshShellIcons();
    return true;
}

bool CGame::CreateDesktopShortcut() const
{
    const auto item = std::ranges::find_if(info_.shortcut_install_list, IsDesktopShortcutItem);
    if (item == info_.shortcut_install_list.end())
        return false;

    const std::wstring& target = item->target.empty() ? info_.shortcut_default_target : item->target;
    if (target.empty() || target == kExecutableTarget)
        return false;

    const std::optional<std::wstring> icon_file = FindLauncherHost();
    const std::optional<std::wstring> path = ExpandShortcutPath(item->path);
    if (!icon_file || !path || !CreateUrlShortcut(target, *path, {}, *icon_file, item->index))
        return false;

    RefreshShellIcons();
    return true;
}

void CreateHomepageShortcut()
{
    const std::optional<std::wstring> path = ExpandShortcutPath(L"$ProgramMenu$\\Zorun\\조룬.url");
    if (path && !FileExists(*path))
        CreateUrlShortcut(GetSetting(Setting::HomePageUrl), *path, L"조룬 바로가기",
                          FindLauncherHost().value_or(std::wstring()), 0);
}

bool CShortcutModifier::ModifyShortcuts() const
{
    const std::wstring& target = game_.Info().shortcut_default_target;
    if (target.empty() || target == kExecutableTarget)
        return true;

    size_t found = 0;
    size_t done = 0;
    for (size_t position = 0; const auto recorded = game_.ReadGameValue(RecordName(position)).Text(); ++position)
    {
        const std::wstring path = *recorded + L".url";
        if (recorded->empty() || !FileExists(path))
            continue;

        ++found;
        if (RetargetUrlShortcut(path, target))
            ++done;
    }
    return found == 0 || done > 0;
}

} // namespace qel

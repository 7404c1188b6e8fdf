#include "app/tasks/recover_manager.h"

#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/log/log.h"
#include "foundation/text/path.h"
#include "games/launcher_environment.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"

namespace qel {

RecoverManager::RecoverManager(CGame game, RecoverPromptInterface& prompts, MessagePromptInterface& messages)
    : game_(std::move(game)), prompts_(prompts), messages_(messages), message_(Text::RecoverDone)
{
}

Outcome RecoverManager::Recover(std::wstring folder, Manner manner)
{
    if (folder.empty())
        folder = game_.GetInstallPath().value_or(std::wstring());

    bool found = IsGameFolder(folder);
    if (manner == Manner::Ask)
    {
        const std::optional<std::wstring> settled = SettleFolder(folder, found);
        if (!settled)
            return Outcome::Ended();
        folder = *settled;
        found = true;
    }

    if (found && RegisterGame(folder))
        return Outcome::Done();
    return Failure{.detail = detail_, .result = result_, .code = ErrorCode::Recover};
}

bool RecoverManager::IsGameFolder(const std::wstring& folder)
{
    // A relative folder would be wherever the working directory is, and no root is a game's.
    if (!IsAbsolutePath(folder) || NormalizePath(folder) == GetPathRoot(folder))
    {
        Log(L"Invalid Game Directory : %s", folder);
        message_ = Text::RecoverBadFolder;
        result_ = ErrorResult::GameFolderMissing;
        return false;
    }

    const auto has = [&](const std::wstring& name, std::wstring_view missing_line) {
        if (FileExists(JoinPath(folder, name)))
            return true;
        Log(missing_line, JoinPath(folder, name));
        message_ = Text::RecoverNoExecutable;
        result_ = ErrorResult::NotInstalled;
        return false;
    };
    const CQELGameInfo& info = game_.Info();
    return has(info.executable_file_name, L"Game not found : %s") &&
           (info.executable_file_name_x64.empty() || has(info.executable_file_name_x64, L"Game(x64) not found : %s"));
}

/// The game folder that the player agrees to; empty when they give up, which is no error to report.
std::optional<std::wstring> RecoverManager::SettleFolder(std::wstring folder, bool found)
{
    const std::wstring name = game_.GetDisplayName();
    RecoverChoice choice = found ? prompts_.ShowRecoverConfirm(name, folder) : prompts_.ShowRecoverNotice(name);
    while (choice == RecoverChoice::Search)
    {
        const std::optional<std::wstring> picked = BrowseForGameFolder();
        if (!picked)
            return std::nullopt;
        folder = *picked;
        choice = prompts_.ShowRecoverConfirm(name, folder);
    }
    return choice == RecoverChoice::Recover ? std::optional(folder) : std::nullopt;
}

std::optional<std::wstring> RecoverManager::BrowseForGameFolder()
{
    for (;;)
    {
        std::optional<std::wstring> picked = prompts_.BrowseForFolder(LoadString(Text::PickInstallFolder));
        if (!picked || IsGameFolder(*picked))
            return picked;
        messages_.ShowText(Text::RecoverWrongFolder);
    }
}

bool RecoverManager::RegisterGame(const std::wstring& folder)
{
    InstallParams params;
    params.game_code = game_.GameCode();
    params.channel = game_.Info().channel;
    params.install_folder = NormalizePath(folder);
    params.language = LoadString(Text::LocaleCode);
    params.shared_root_folder = GetSharedRootOrDefault(LoadString(Text::CompanyName)).value_or(std::wstring());

    if (!game_.RegisterGameInfo(params))
        return FailToRegister(ErrorResult::WriteRegistry, L"GameInfo register Fail");

    if (game_.Info().Has(GameFlag::UseQelUninstall))
    {
        if (std::wstring error; !CopyLauncherModules(params, &error))
            return FailToRegister(ErrorResult::CopyLauncherFiles, error);
        if (!game_.RegisterUninstaller(params))
            return FailToRegister(ErrorResult::RegisterUninstaller, L"Uninstaller register fail");
    }

    game_.CreateShortcuts();
    game_.WriteReinstallVersion();
    game_.WriteEmergencyPatchVersion();
    return true;
}

bool RecoverManager::FailToRegister(ErrorResult error, std::wstring_view log_line)
{
    detail_ = GetLastError();
    Log(L"%s", log_line);
    message_ = Text::RecoverNotRegistered;
    result_ = error;
    return false;
}

} // namespace qel

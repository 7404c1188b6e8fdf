// CGame: whether and where the game is installed, and whether this machine can run it.

#include "games/game.h"

#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/log/log.h"
#include "foundation/machine/system_info_reader.h"
#include "foundation/net/url.h"
#include "foundation/process/process.h"
#include "foundation/registry/registry.h"
#include "foundation/system/os_version.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "games/name_gate.h"
#include "games/special_games.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"

namespace qel {
namespace {

std::optional<std::wstring> IfFolder(std::optional<std::wstring> path)
{
    return path && IsFolder(*path) ? path : std::nullopt;
}

bool MeetsOsRequirement(const CQELGameInfo& info)
{
    return info.os_version == 0 || (info.os_version <= GetOsVersionKey() && (!info.x64_only || IsNativeX64()));
}

/// A machine that won't tell its DirectX version gets the benefit of the doubt.
bool MeetsDirectXRequirement(const CQELGameInfo& info)
{
    if (info.dx_version == 0)
        return true;

    SystemInfoReader reader;
    const int32_t installed = reader.OpenDxDiag() ? reader.GetDirectXMajorVersion() : 0;
    return installed <= 0 || static_cast<uint64_t>(installed) >= info.dx_version;
}

} // namespace

CGame::CGame(CQELGameInfo info) : info_(std::move(info))
{
    SelectExecutable();
}

void CGame::SelectExecutable()
{
    if (architecture_ == ArchitectureMode::NotGiven && info_.auto_architecture_mode)
        architecture_ = ArchitectureMode::Automatic;

    uses_x64_executable_ =
        architecture_ == ArchitectureMode::X64 || (architecture_ == ArchitectureMode::Automatic && IsNativeX64());
}

const std::wstring& CGame::ExecutableFileName() const
{
    return uses_x64_executable_ ? info_.executable_file_name_x64 : info_.executable_file_name;
}

std::wstring_view CGame::ExecutableValueName() const
{
    return uses_x64_executable_ ? game_value::kExecutable64 : game_value::kExecutable;
}

std::wstring CGame::ExpandRegRoot() const
{
    // The root key usually ends in a backslash, and the executable key brings its own.
    return ReplaceAll(info_.registry_executable_key, L"%RegRoot%", WithoutTrailingBackslash(info_.registry_root_key));
}

std::optional<std::wstring> CGame::GetExecutablePath() const
{
    if (GameCode() == kCompanionGameCode)
        return GetVintExecutablePath();

    const std::wstring values[] = {JoinWithBackslash(info_.registry_root_key, ExecutableValueName()), ExpandRegRoot(),
                                   info_.registry_legacy_executable_key};
    for (const std::wstring& value : values)
    {
        std::wstring path = Registry::GetInstance().ReadValue(value).Text().value_or(std::wstring());
        if (path.empty())
            continue;

        Log(L"%s : %s", value, path);

        // Some games' own installers recorded the folder.
        if (IsFolder(path) && !info_.executable_file_name.empty())
            path = JoinWithBackslash(path, info_.executable_file_name);
        if (FileExists(path))
            return path;
    }

    Log(L"Get Executable file path failed");
    return std::nullopt;
}

std::optional<std::wstring> CGame::GetRootPath() const
{
    if (const auto root = IfFolder(ReadGameValue(game_value::kRootPath).Text()))
        return root;

    if (const std::optional<std::wstring> entry = UninstallEntryKey())
    {
        if (const auto root = IfFolder(RegQueryValueByPath(*entry, L"InstallLocation").Text()))
            return root;
    }
    return IfFolder(GetRootPathFromExecutable());
}

std::optional<std::wstring> CGame::GetRootPathFromExecutable() const
{
    const std::optional<std::wstring> executable = GetExecutablePath();
    if (!executable)
        return std::nullopt;
    return FindRootInExecutablePath(*executable, {.at_root = HasQuirk(GameCode(), GameQuirk::RootIsExecutableFolder),
                                                  .install_folder_name = InstallFolderName(),
                                                  .executable_file_name = ExecutableFileName()});
}

std::optional<std::wstring> CGame::GetInstallPath() const
{
    if (const std::optional<std::wstring> root = GetRootPath())
        return root;

    std::optional<std::wstring> path;
    if (!info_.default_install_root_path.empty())
    {
        path = ExpandPathTokens(info_.default_install_root_path);
    }
    else if (const std::optional<std::wstring> folder = InstallFolderName())
    {
        const std::wstring root = CLocaleManager::GetInstance().GetDefaultInstallRoot();
        path = JoinPath(root, LoadString(Text::PublisherName), *folder);
    }
    // A relative folder would be wherever the launcher runs, and an install empties its folder.
    return path && IsAbsolutePath(*path) && path->size() < MAX_PATH ? path : std::nullopt;
}

std::optional<std::wstring> CGame::InstallFolderName() const
{
    const std::wstring& name = info_.install_folder_name;
    return NameGate::Clean(name.empty() ? info_.registry_uninstall_key : name);
}

bool CGame::IsGameInstalled() const
{
    if (GameCode() == 0)
    {
        Log(L"Check Game Installed Fail - Invalid Gamecode : %u", GameCode());
        return false;
    }
    if (GetExecutablePath())
        return true;

    Log(L"GetExecutablePath fail in IsGameInstalled");
    if (ExecutableFileName().empty())
    {
        Log(L"Executable File Field is empty");
        return false;
    }

    const std::optional<std::wstring> root = GetRootPath();
    if (!root)
    {
        const DWORD error = GetLastError();
        Log(L"Install Path does not exist(%u) - %s", error,
            ReadGameValue(game_value::kRootPath).Text().value_or(std::wstring()));
        return false;
    }
    if (FileExists(JoinWithBackslash(*root, ExecutableFileName())))
        return true;

    Log(L"Second trying finding executable file has failed(%u) - %s", GetLastError(), *root);
    return false;
}

bool CGame::IsGameRunning() const
{
    const std::optional<std::wstring> executable = GameCode() != 0 ? GetExecutablePath() : std::nullopt;
    const DWORD process_id = executable ? FindProcessIdByName(GetFileName(*executable)) : 0;
    return process_id != 0 && process_id != GetCurrentProcessId();
}

bool CGame::TerminateGame() const
{
    const std::optional<std::wstring> executable = GameCode() != 0 ? GetExecutablePath() : std::nullopt;
    return !executable || KillProcessesByName(GetFileName(*executable));
}

bool CGame::CheckSystemRequirements(SpecWarningPromptInterface* prompt) const
{
    if (info_.os_version == 0 && info_.dx_version == 0)
        return true;

    CQELLogReporter::GetInstance().SetProgress(Stage::CheckingRequirements);
    const auto is_overruled = [&](SpecWarning::Kind kind) {
        return prompt && prompt->ContinueDespite(
                             {kind, info_.os_version, info_.x64_only, static_cast<uint32_t>(info_.dx_version)});
    };
    return (MeetsOsRequirement(info_) || is_overruled(SpecWarning::Kind::OperatingSystem)) &&
           (MeetsDirectXRequirement(info_) || is_overruled(SpecWarning::Kind::DirectX));
}

std::wstring CGame::GetPanelImageUrl(std::wstring_view serial_text, std::wstring_view session_id, PanelKind kind) const
{
    const auto escaped = [](std::wstring_view text) { return EscapeUrlComponent(text.empty() ? L"0" : text); };
    const std::wstring& url = kind == PanelKind::Install ? info_.install_panel_image_url : info_.patch_panel_image_url;
    return ReplaceAll(ReplaceAll(url, L"%MSN%", escaped(serial_text)), L"%SID%", escaped(session_id));
}

std::optional<std::wstring> FindRootInExecutablePath(std::wstring_view executable, const ExecutableLayout& layout)
{
    if (layout.at_root)
        return GetParentFolder(executable);

    // As in `FindNoCase`: a position in the folded text is one in the path.
    const std::wstring folded = ToUpper(executable);
    if (const std::optional<std::wstring>& folder = layout.install_folder_name)
    {
        if (const size_t at = folded.rfind(ToUpper(L'\\' + *folder + L'\\')); at != std::wstring::npos)
            return std::wstring(executable.substr(0, at + 1 + folder->size()));
    }

    const size_t at = folded.rfind(ToUpper(L'\\' + std::wstring(layout.executable_file_name)));
    if (layout.executable_file_name.empty() || at == std::wstring::npos)
        return std::nullopt;
    return std::wstring(executable.substr(0, at));
}

std::optional<std::wstring> GetVintExecutablePath()
{
    std::optional<std::wstring> path = RegQueryValueByFullPath(L"HKLM\\Software\\Zorun\\ZorunVint\\Executable").Text();
    if (!path)
        path = JoinPath(GetProgramFilesFolder(), L"Zorun\\ZorunVint\\ZorunVint.exe");
    return FileExists(*path) ? path : std::nullopt;
}

bool IsVintInstalled()
{
    return GetVintExecutablePath().has_value();
}

} // namespace qel

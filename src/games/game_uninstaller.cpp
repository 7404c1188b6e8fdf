#include "games/game_uninstaller.h"

#include "foundation/base/com.h"
#include "foundation/base/module.h"
#include "foundation/base/scope_exit.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/files/guarded_delete.h"
#include "foundation/files/untrusted_name.h"
#include "foundation/log/log.h"
#include "foundation/process/process.h"
#include "foundation/registry/registry.h"
#include "foundation/system/machine.h"
#include "foundation/text/format.h"
#include "foundation/text/path.h"
#include "foundation/text/strings.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "services/report/log_reporter.h"

#include <shlobj.h>

namespace qel {
namespace {

using State = UninstallProgress::State;
using StepType = UninstallItemType;

/// "C:\" has three characters.
constexpr size_t kShortestRootPath = 4;

constexpr size_t kMaxStatusLength = 255;
constexpr Milliseconds kTimeToEnd = 500ms;

std::optional<std::wstring> GetDesktopFolder()
{
    return GetShellFolder(IsAdministrator() ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY);
}

std::optional<std::wstring> GetProgramsMenuFolder()
{
    return GetShellFolder(IsAdministrator() ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS);
}

/// The file or folder that a step is about. Empty for a relative one, which would depend on where the launcher runs.
std::optional<std::wstring> TargetOf(const CQELUninstallItem& step)
{
    const bool is_registered = step.type == StepType::RegisteredFile || step.type == StepType::RegisteredFolder;
    const std::optional<std::wstring> path = is_registered ? RegQueryValueByFullPath(step.path).Text() : step.path;
    return path && IsAbsolutePath(*path) ? path : std::nullopt;
}

/// The folder itself and those below it, not counting what links lead to.
uint32_t CountFolders(const std::wstring& folder)
{
    uint32_t count = 1;
    for (const FolderEntry& entry : ListFolder(folder))
    {
        if (entry.IsFolder())
            count += entry.IsLink() ? 1 : CountFolders(JoinWithBackslash(folder, entry.name));
    }
    return count;
}

uint32_t CountFolders(const std::vector<CQELUninstallItem>& steps)
{
    uint32_t count = 0;
    for (const CQELUninstallItem& step : steps)
    {
        if (step.type != StepType::Folder && step.type != StepType::RegisteredFolder)
            continue;
        if (const std::optional<std::wstring> folder = TargetOf(step); folder && IsDeletableFolder(*folder))
            count += CountFolders(*folder);
    }
    return count;
}

void UnregisterServer(const std::wstring& path)
{
    const UINT error_mode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const ScopeExit restore([&] { SetErrorMode(error_mode); });

    const ComApartment apartment; // a server may well need COM to unregister, and this thread has none
    const UniqueModule library(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (const auto unregister = FindExport<HRESULT(STDAPICALLTYPE*)()>(library.Get(), "DllUnregisterServer"))
        unregister();
}

} // namespace

CGameUninstaller::CGameUninstaller(const CGame& game, MessagePromptInterface& prompts)
    : game_(game), prompts_(prompts), root_path_(game.GetRootPath().value_or(std::wstring()))
{
}

Result<> CGameUninstaller::Uninstall()
{
    SetStatusText(LoadString(Text::UninstallPreparing));

    if (game_.GameCode() == 0)
        return Refuse(Text::UninstallNotInstalled, ErrorResult::None, L"Invalid Gamecode");
    if (!game_.GetExecutablePath())
    {
        RemoveUninstallEntry();
        return Refuse(Text::UninstallNotInstalled, ErrorResult::ExecutableNotFound);
    }
    if (game_.IsGameRunning() && !EndRunningGame())
        return Refuse(Text::UninstallGameRunning, ErrorResult::GameStillRunning,
                      LoadString(Text::UninstallGameRunning));
    if (root_path_.size() < kShortestRootPath)
        return Refuse(Text::UninstallBadFolder, ErrorResult::RootPathTooShort);

    RunSteps(PlanSteps());
    RemoveUninstallEntry();
    SetStatusText(LoadString(Text::UninstallDone));
    return {};
}

UninstallProgress CGameUninstaller::GetProgress() const
{
    const std::scoped_lock lock(mutex_);
    return progress_;
}

Failure CGameUninstaller::Refuse(Text status, ErrorResult result, std::wstring report)
{
    SetStatusText(LoadString(status));
    if (!report.empty())
        Log(L"%s", report);
    return CQELLogReporter::GetInstance().InCurrentStage(
        {.what = std::move(report), .result = result, .code = ErrorCode::Uninstall});
}

bool CGameUninstaller::EndRunningGame() const
{
    if (CLocaleManager::GetInstance().GetRegion() == Region::Korea &&
        Confirm(L"프로그램이 실행중입니다.\r\n프로그램을 종료하고 Uninstall을 계속하시겠습니까?"))
    {
        EnableDebugPrivilege();
        game_.TerminateGame();
        Sleep(ToWaitTime(kTimeToEnd));
    }
    return !game_.IsGameRunning();
}

bool CGameUninstaller::Confirm(const std::wstring& question) const
{
    return prompts_.ShowSystemBox(question, L"Uninstall", SystemBox::Question);
}

std::vector<CQELUninstallItem> CGameUninstaller::PlanSteps() const
{
    std::vector<CQELUninstallItem> steps;
    const auto add = [&](CQELUninstallItem step, const std::optional<std::wstring>& path) {
        step.path = path.value_or(std::wstring());
        if (!step.path.empty() && step.path.size() < MAX_PATH)
            steps.push_back(std::move(step));
    };
    const auto add_own = [&](StepType type, const std::optional<std::wstring>& path) {
        CQELUninstallItem step;
        step.type = type;
        add(std::move(step), path);
    };

    // Expanded now, so that the progress counts the folders that are really deleted.
    for (const CQELUninstallItem& step : game_.Info().additional_uninstall_list)
        add(step, ExpandPathTokens(step.path));

    const std::wstring& name = game_.Info().game_name;
    if (const std::optional<std::wstring> desktop = GetDesktopFolder())
        add_own(StepType::Shortcut, JoinUntrusted(*desktop, name));
    if (const std::optional<std::wstring> menu = GetProgramsMenuFolder())
        add_own(StepType::Shortcut,
                JoinUntrusted(JoinWithBackslash(*menu, LoadString(Text::ProgramsMenuFolder)), name));
    add_own(StepType::Folder, root_path_);
    add_own(StepType::Folder, FindDownloadFolder());
    add_own(StepType::RegistryKey, game_.GameKey());
    return steps;
}

/// Empty when a token has no value here: the rest of the path would lead somewhere else.
std::optional<std::wstring> CGameUninstaller::ExpandPathTokens(std::wstring path) const
{
    const std::wstring& key = game_.Info().registry_root_key;
    const std::pair<std::wstring_view, std::optional<std::wstring>> tokens[] = {
        {L"$DeskTop$", GetDesktopFolder()},
        {L"$MyDocument$", GetShellFolder(CSIDL_PERSONAL)},
        {L"$ProgramFiles$", GetProgramFilesFolder()},
        {L"$ProgramMenu$", GetProgramsMenuFolder()},
        {L"$Windows$", GetWindowsFolder()},
        {L"$AppData$", GetShellFolder(CSIDL_COMMON_APPDATA)},
        {L"%LocalAppData%", GetShellFolder(CSIDL_LOCAL_APPDATA, IfMissing::Leave)},
        {L"%RootPath%", root_path_},
        {L"%RegRoot%", IsGameOwnedKey(key) ? std::optional(key) : std::nullopt},
    };

    for (const auto& [token, value] : tokens)
    {
        if (value)
            path = ReplaceAll(path, token, WithoutTrailingBackslash(*value));
        else if (path.find(token) != std::wstring::npos)
            return std::nullopt;
    }
    return path;
}

std::optional<std::wstring> CGameUninstaller::FindDownloadFolder() const
{
    std::wstring downloads = GetDownloadLibraryFolder(LoadString(Text::CompanyName)).value_or(std::wstring());
    if (downloads.empty())
    {
        const bool is_on_drive = IsAbsolutePath(root_path_) && !IsPathSeparator(root_path_.front());
        downloads = JoinWithBackslash(is_on_drive ? GetPathRoot(root_path_) : L"c:\\Zorun\\", L"Download");
    }

    const std::wstring folder = JoinWithBackslash(downloads, Format(L"%u", game_.GameCode()));
    return IsFolder(folder) ? std::optional(folder) : std::nullopt;
}

void CGameUninstaller::RunSteps(const std::vector<CQELUninstallItem>& steps)
{
    SetState(State::Counting, 0, 0);
    SetState(State::Deleting, CountFolders(steps), 0);
    for (const CQELUninstallItem& step : steps)
    {
        if (!step.has_confirm || Confirm(step.confirm_message))
            RunStep(step);
    }
    SetState(State::Finished, 1, 1);
}

void CGameUninstaller::RunStep(const CQELUninstallItem& step)
{
    const std::optional<std::wstring> target = TargetOf(step);
    switch (step.type)
    {
    case StepType::RegistryKey:
        if (IsGameOwnedKey(step.path))
            RegDeleteTreeByPath(step.path);
        break;
    case StepType::RegistryValue:
        RegDeleteValueByFullPath(step.path);
        break;
    case StepType::File:
    case StepType::RegisteredFile:
        if (target)
            RemoveFile(*target);
        break;
    case StepType::Folder:
    case StepType::RegisteredFolder:
        if (target)
            DeleteFolder(*target);
        break;
    case StepType::Shortcut:
        if (target)
        {
            RemoveFile(*target + L".lnk");
            RemoveFile(*target + L".url");
        }
        break;
    case StepType::UnregisterServer:
        if (target)
            UnregisterServer(*target);
        break;
    }
}

void CGameUninstaller::DeleteFolder(const std::wstring& path)
{
    const std::wstring status_format = LoadString(Text::UninstallDeletingFile);
    DeleteFolderTree(path, [&](const std::wstring& entry, const FileInfo& info, FileRemoval removal) {
        if (removal == FileRemoval::LeftLink)
            Log(L"Uninstall leaves a link to another file as it is : %s", entry);
        if (!info.IsFolder())
            return SetStatusText(Format(status_format, entry));

        const std::scoped_lock lock(mutex_);
        ++progress_.done;
    });
}

void CGameUninstaller::RemoveUninstallEntry() const
{
    if (const std::optional<std::wstring> key = game_.UninstallEntryKey())
        RegDeleteKeyByPath(*key);
}

void CGameUninstaller::SetStatusText(std::wstring_view text)
{
    const std::scoped_lock lock(mutex_);
    progress_.status_text = text.substr(0, kMaxStatusLength);
}

void CGameUninstaller::SetState(State state, uint32_t total, uint32_t done)
{
    const std::scoped_lock lock(mutex_);
    progress_.state = state;
    progress_.total = total;
    progress_.done = done;
}

} // namespace qel

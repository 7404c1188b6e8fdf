#include "app/provider/service_provider.h"

#include "app/provider/provider_work.h"
#include "engine/facade/job_facades.h"
#include "engine/job/job_progress.h"
#include "engine/patch/patch_update.h"
#include "engine/patch/restore_info.h"
#include "foundation/base/com.h"
#include "foundation/base/enums.h"
#include "foundation/files/file_system.h"
#include "foundation/files/folders.h"
#include "foundation/process/inter_proc_lock.h"
#include "foundation/registry/registry.h"
#include "foundation/text/strings.h"
#include "login/client/security_login.h"
#include "services/locale/locale_manager.h"
#include "services/locale/text_ids.h"
#include "ui/toolkit.h"

namespace qel {
namespace {

static_assert(QEL_STAGE_STARTING == ToNumber(Stage::Starting));
static_assert(QEL_STAGE_INSTALL_FINISHED == ToNumber(Stage::InstallFinished));
static_assert(QEL_STAGE_INSTALL_FAILED == ToNumber(Stage::InstallFailed));
static_assert(QEL_STAGE_PATCH_FINISHED == ToNumber(Stage::PatchFinished));
static_assert(QEL_STAGE_PATCH_FAILED == ToNumber(Stage::PatchFailed));
static_assert(QEL_STAGE_DISK_SHORTAGE == ToNumber(Stage::DiskShortage));
static_assert(QEL_STAGE_CANCELLED == ToNumber(Stage::Cancelled));
static_assert(QEL_STAGE_DOWNLOADING == ToNumber(Stage::Downloading));

constexpr Milliseconds kWorkerEndTimeout = 2s;

/// Fills a host's buffer, cutting the text to fit. True when all of it went in.
bool CopyOut(std::wstring_view text, wchar_t* buffer, uint32_t capacity)
{
    // A larger capacity was a negative number.
    return buffer && capacity > 0 && capacity <= INT32_MAX && CopyToField({buffer, capacity}, text);
}

/// For texts of which a part would mislead: the buffer is left alone unless all of it fits.
bool CopyOutWhole(std::wstring_view text, wchar_t* buffer, uint32_t capacity)
{
    return text.size() < capacity && CopyOut(text, buffer, capacity);
}

bool IsEndOfInstall(Stage stage)
{
    return stage == Stage::InstallFinished || stage == Stage::InstallFailed || stage == Stage::Cancelled;
}

} // namespace

CQELServiceProvider::CQELServiceProvider(LoginPromptInterface& login_prompt)
    : login_prompt_(login_prompt),
      ready_(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Local))
{
    worker_idle_.Set();
    StartSkin();
}

BOOL CQELServiceProvider::IsGameInstalled(uint32_t game_code)
{
    const std::optional<CGame> game = ready_ ? provider::LoadGame(game_code) : std::nullopt;
    return game && game->IsGameInstalled();
}

BOOL CQELServiceProvider::StartInstall(uint32_t game_code, const wchar_t* install_root, BOOL keep_work_folder)
{
    if (!ready_)
        return FALSE;

    StopInstall();
    if (!job_.Begin(JobKind::Install))
        return FALSE;

    const std::optional<CGame> game = provider::LoadGame(game_code);
    const std::optional<InstallParams> params = game ? provider::MakeInstallParams(*game, install_root) : std::nullopt;
    if (params && StartWorker(*game, *params, !keep_work_folder))
        return TRUE;

    job_.Finish();
    return FALSE;
}

bool CQELServiceProvider::StartWorker(const CGame& game, const InstallParams& params, bool drop_earlier_download)
{
    const std::scoped_lock held(worker_lock_);
    worker_.Join();
    worker_idle_.Reset();
    const bool started = worker_.Start([this, game, params, drop_earlier_download] {
        provider::InstallGame(game, params, drop_earlier_download);
        job_.Finish();
        worker_idle_.Set();
    });
    if (!started)
        worker_idle_.Set();
    return started;
}

BOOL CQELServiceProvider::StopInstall()
{
    const std::scoped_lock held(worker_lock_);
    if (!worker_.Handle())
        return FALSE;

    // The install may be long over, and the engine busy with a patch.
    if (GetActiveJobKind() == JobKind::Install)
        CancelJob();
    if (!worker_.Wait(kWorkerEndTimeout))
        return FALSE;

    worker_.Join();
    return TRUE;
}

BOOL CQELServiceProvider::GetInstallProgress(QELInstallProgress* progress)
{
    const bool has_job = GetActiveJobKind() != JobKind::None;
    const JobProgress job = has_job ? GetJobProgress() : JobProgress{.stage = Stage::Starting};

    // A host that sees the end starts its next job at once, while the worker still has records to write.
    if (IsEndOfInstall(job.stage))
        worker_idle_.Wait(kWorkerEndTimeout);

    if (progress)
        *progress = {GetInstallProgressPermille(job, InstallScale::WholeRange) / kPermillePerPercent,
                     ToNumber(job.stage)};
    return TRUE;
}

BOOL CQELServiceProvider::GetSingleInstanceEventName(uint32_t game_code, wchar_t* name, uint32_t capacity)
{
    return CopyOutWhole(MakeSingleInstanceEventName(game_code), name, capacity);
}

BOOL CQELServiceProvider::HasInstallWorkFolder(uint32_t game_code)
{
    const std::optional<CGame> game = ready_ ? provider::LoadGame(game_code, GameInfoSource::CacheFirst) : std::nullopt;
    return game && IsFolder(provider::FindInstallWorkFolder(*game));
}

BOOL CQELServiceProvider::GetDownloadFolder(wchar_t* folder, uint32_t capacity)
{
    return ready_ && CopyOutWhole(provider::FindDownloadFolder(), folder, capacity);
}

BOOL CQELServiceProvider::SetDownloadFolder(const wchar_t* folder)
{
    return ready_ && folder &&
           RegSetValueByFullPath(MakeDownloadLibraryValuePath(LoadString(Text::CompanyName)), folder);
}

BOOL CQELServiceProvider::Login(const wchar_t* passport, uint32_t game_code, HWND owner, wchar_t* token,
                                uint32_t capacity, uint32_t service_value)
{
    // The login's windows are the provider's only ones, and they live within this call on the host's thread.
    const ComApartment ole{ComApartment::WithOle{}};
    const LoginContext login{passport ? std::wstring(passport) : std::wstring(), game_code, owner};
    const VerifyText verify_text = service_value == 0 ? VerifyText::FromServer : VerifyText::Local;
    const LoginOutcome outcome = CSecurityLogin::Login(login, verify_text, login_prompt_);
    return outcome.proceed && (!token || CopyOutWhole(outcome.token, token, capacity));
}

bool CQELServiceProvider::RunPatch(uint32_t game_code)
{
    if (!ready_ || !job_.Begin(JobKind::Patch))
        return false;

    const bool patched = provider::PatchGame(game_code);
    job_.Finish();
    return patched;
}

int CQELServiceProvider::RequestStop()
{
    return CancelJob();
}

bool CQELServiceProvider::IsStopRequested()
{
    return !ready_ || IsJobCancelled();
}

bool CQELServiceProvider::IsPatchNeeded(uint32_t game_code)
{
    const std::optional<CGame> game = ready_ ? provider::LoadGame(game_code) : std::nullopt;
    const std::optional<std::wstring> root = game ? game->GetRootPath() : std::nullopt;
    return root && CheckPatchUpdate(game_code, *root).needed;
}

bool CQELServiceProvider::IsGameRunning(uint32_t game_code)
{
    const UniqueHandle event(OpenEventW(READ_CONTROL, FALSE, MakeSingleInstanceEventName(game_code).c_str()));

    // A host that isn't elevated may be refused the event of a launcher that is.
    return event || ::GetLastError() == ERROR_ACCESS_DENIED;
}

void CQELServiceProvider::GetLastError(uint32_t* stage, uint32_t* code, uint32_t* sub_code)
{
    const std::optional<Failure> failure = ready_ ? GetActiveJobLastError() : std::nullopt;
    if (!failure)
        return;

    if (stage)
        *stage = ToNumber(failure->stage);
    if (code)
        *code = static_cast<uint32_t>(failure->result);
    if (sub_code)
        *sub_code = static_cast<uint32_t>(failure->detail);
}

void CQELServiceProvider::CheckMaintenance(uint32_t game_code, bool* available, wchar_t* start_time,
                                           uint32_t start_capacity, wchar_t* end_time, uint32_t end_capacity)
{
    if (!available)
        return;

    GameMaintenance maintenance;
    *available = maintenance.IsAvailable(game_code);
    if (*available)
        return;

    CopyOut(maintenance.GetInfo().start_time, start_time, start_capacity);
    CopyOut(maintenance.GetInfo().end_time, end_time, end_capacity);
}

bool CQELServiceProvider::CheckRestore(uint32_t game_code)
{
    CGame game;
    CRestoreInfo restore;
    return ready_ && game.LoadGameInfo(game_code, GameInfoSource::CacheFirst) && restore.Initialize(game) &&
           IsFolder(restore.GetGameFolder()) && restore.IsRestorable();
}

void CQELServiceProvider::Destroy(uint32_t /*deleting*/)
{
    ready_ = false;
    StopInstall();

    // A job that is still running reads its texts from the library.
    if (job_.Release())
        CLocaleManager::GetInstance().Unload();
}

} // namespace qel

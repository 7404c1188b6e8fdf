/* The launcher's services without its windows, for hosts in C or C++. See docs/service_provider.md. */
#pragma once

#include <windows.h>

#include <stdbool.h>
#include <stdint.h>

/* One list declares both the C++ class and the C table of its slots. In C the provider is the first argument:
 *
 *     provider->slots->IsGameInstalled(provider, game_code)
 */
#ifdef __cplusplus
#define QEL_SLOT(result, name, ...) virtual result name(__VA_ARGS__) = 0
#else
#define QEL_SLOT(result, name, ...) result(__thiscall* name)(QELServiceProviderInterface * self, ##__VA_ARGS__)
#endif

/* The stages that a host needs to tell apart. Any other means that the job is under way. */
enum
{
    QEL_STAGE_STARTING = 10000,
    QEL_STAGE_INSTALL_FINISHED = 12000,
    QEL_STAGE_INSTALL_FAILED = 13000,
    QEL_STAGE_PATCH_FINISHED = 31000,
    QEL_STAGE_PATCH_FAILED = 32000,
    QEL_STAGE_DISK_SHORTAGE = 37000,
    QEL_STAGE_CANCELLED = 42000,
    QEL_STAGE_DOWNLOADING = 43000
};

typedef struct QELInstallProgress
{
    uint32_t percent; /* Of the current stage's work. Only the stage tells that the job is over. */
    uint32_t stage;
} QELInstallProgress;

typedef struct QELServiceProviderInterface QELServiceProviderInterface;

/* Capacities count characters, the terminator included. The order of the slots is fixed. A slot that says it "asks
 * the publisher" waits on a server, for up to a minute when it is silent: call it from a thread that may wait, never
 * from one that keeps a window alive. */
#ifdef __cplusplus
struct QELServiceProviderInterface
#else
struct QELServiceProviderSlots
#endif
{
    /* Asks the publisher for the game's information. */
    QEL_SLOT(BOOL, IsGameInstalled, uint32_t game_code);

    /* Stops an earlier install, then installs in the background: into the game's own folder under `install_root`, or
     * with a null root into its usual place. Unless `keep_work_folder` is set, what was downloaded before is dropped.
     * FALSE while a patch runs. It copies files only: registering the game is the host's business. Asks the publisher
     * for the game's information before it answers; all else, the dropping included, is done in the background. */
    QEL_SLOT(BOOL, StartInstall, uint32_t game_code, const wchar_t* install_root, BOOL keep_work_folder);

    /* TRUE when there was an install and it has ended within two seconds. One that takes longer ends by itself. */
    QEL_SLOT(BOOL, StopInstall);

    /* Of the running job or the last one, be it an install or a patch. */
    QEL_SLOT(BOOL, GetInstallProgress, QELInstallProgress* progress);

    /* The event that a launcher holds while it serves the game. FALSE unless the whole name fits. */
    QEL_SLOT(BOOL, GetSingleInstanceEventName, uint32_t game_code, wchar_t* name, uint32_t capacity);

    /* Whether an interrupted download of the current release is waiting to be resumed. Asks the publisher for the
     * release's time, with a few tries, and for the game's information unless that is cached. */
    QEL_SLOT(BOOL, HasInstallWorkFolder, uint32_t game_code);

    QEL_SLOT(BOOL, GetDownloadFolder, wchar_t* folder, uint32_t capacity);
    QEL_SLOT(BOOL, SetDownloadFolder, const wchar_t* folder);

    /* Trades a passport for a game token, and may show windows over `owner`. FALSE also when the token doesn't fit. */
    QEL_SLOT(BOOL, Login, const wchar_t* passport, uint32_t game_code, HWND owner, wchar_t* token, uint32_t capacity,
             uint32_t service_value);

    /* Asks the publisher, and patches on the calling thread, at background priority. False while another job runs. */
    QEL_SLOT(bool, RunPatch, uint32_t game_code);

    /* From any thread, and without waiting. 0 when there is no job. */
    QEL_SLOT(int, RequestStop);

    /* Also true when there is no job. */
    QEL_SLOT(bool, IsStopRequested);

    /* Asks the publisher. */
    QEL_SLOT(bool, IsPatchNeeded, uint32_t game_code);

    /* Whether a launcher is serving the game. */
    QEL_SLOT(bool, IsGameRunning, uint32_t game_code);

    /* Why the job failed (docs/errors.md). Without a job the outputs aren't touched. */
    QEL_SLOT(void, GetLastError, uint32_t* stage, uint32_t* code, uint32_t* sub_code);

    /* Asks the publisher. The times are filled in, cut to fit, only for a game that is not available. */
    QEL_SLOT(void, CheckMaintenance, uint32_t game_code, bool* available, wchar_t* start_time, uint32_t start_capacity,
             wchar_t* end_time, uint32_t end_capacity);

    /* Whether the installed game could be repaired from the publisher's copy. Asks the publisher. */
    QEL_SLOT(bool, CheckRestore, uint32_t game_code);

    /* Stops the install and frees the resources, for good. The provider's memory is the library's, whatever `deleting`
     * says. A host that is about to exit need not call it. */
    QEL_SLOT(void, Destroy, uint32_t deleting);
};

#ifndef __cplusplus
struct QELServiceProviderInterface
{
    const struct QELServiceProviderSlots* slots;
};
#endif

#undef QEL_SLOT

/* The export "QueryQELServiceProvider" of QELDll.dll. Every call gives the same provider. FALSE for a null argument. */
typedef BOOL (*QueryQELServiceProviderFunction)(QELServiceProviderInterface** provider);

/* A host in plain C that drives the service provider. It runs its commands in order and stops at the first failure:
 *
 *     provider_host 4242 install C:\Games patch
 *
 * "install ROOT" installs the game under ROOT, "patch" patches it, "try ROOT" starts an install and stops it again as
 * soon as it is downloading, and "login PASSPORT" asks for a game token.
 */
#include "qel/service_provider.h"

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static const DWORD kPollMilliseconds = 50;

static bool HasEnded(QELInstallProgress progress)
{
    return progress.stage == QEL_STAGE_INSTALL_FINISHED || progress.stage == QEL_STAGE_INSTALL_FAILED ||
           progress.stage == QEL_STAGE_CANCELLED;
}

static QELInstallProgress Poll(QELServiceProviderInterface* provider)
{
    QELInstallProgress progress;
    Sleep(kPollMilliseconds);
    provider->slots->GetInstallProgress(provider, &progress);
    return progress;
}

static bool Install(QELServiceProviderInterface* provider, uint32_t game_code, const wchar_t* root)
{
    if (!provider->slots->StartInstall(provider, game_code, root, TRUE))
        return false;

    QELInstallProgress progress;
    do
    {
        progress = Poll(provider);
        printf("stage %u: %u %%\n", progress.stage, progress.percent);
    } while (!HasEnded(progress));
    return progress.stage == QEL_STAGE_INSTALL_FINISHED;
}

static bool StartAndStop(QELServiceProviderInterface* provider, uint32_t game_code, const wchar_t* root)
{
    if (!provider->slots->StartInstall(provider, game_code, root, FALSE))
        return false;

    QELInstallProgress progress;
    do
        progress = Poll(provider);
    while (progress.stage != QEL_STAGE_DOWNLOADING && !HasEnded(progress));
    return provider->slots->StopInstall(provider);
}

static bool Login(QELServiceProviderInterface* provider, uint32_t game_code, const wchar_t* passport)
{
    wchar_t token[2048];
    return provider->slots->Login(provider, passport, game_code, NULL, token, ARRAYSIZE(token), 0) && token[0];
}

static bool RunCommands(QELServiceProviderInterface* provider, uint32_t game_code, wchar_t** words)
{
    while (*words)
    {
        const wchar_t* command = *words++;
        bool done = false;
        if (wcscmp(command, L"patch") == 0)
            done = provider->slots->RunPatch(provider, game_code);
        else if (wcscmp(command, L"install") == 0 && *words)
            done = Install(provider, game_code, *words++);
        else if (wcscmp(command, L"try") == 0 && *words)
            done = StartAndStop(provider, game_code, *words++);
        else if (wcscmp(command, L"login") == 0 && *words)
            done = Login(provider, game_code, *words++);

        if (!done)
        {
            uint32_t stage = 0, code = 0, sub_code = 0;
            provider->slots->GetLastError(provider, &stage, &code, &sub_code);
            printf("%ls failed in stage %u with %u/%u\n", command, stage, code, sub_code);
            return false;
        }
        printf("%ls done\n", command);
    }
    return true;
}

int wmain(int count, wchar_t** arguments)
{
    const HMODULE library =
        LoadLibraryExW(L"QELDll.dll", NULL, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    const FARPROC address = library ? GetProcAddress(library, "QueryQELServiceProvider") : NULL;
    const QueryQELServiceProviderFunction query = (QueryQELServiceProviderFunction)(void (*)(void))address;

    QELServiceProviderInterface* provider = NULL;
    if (count < 3 || !query || !query(&provider))
    {
        fputs("usage, from the folder of QELDll.dll: provider_host GAME_CODE COMMAND...\n", stderr);
        return EXIT_FAILURE;
    }

    const bool succeeded = RunCommands(provider, wcstoul(arguments[1], NULL, 10), arguments + 2);
    provider->slots->Destroy(provider, 0);
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}

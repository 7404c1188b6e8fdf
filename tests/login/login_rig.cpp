#include "login/login_rig.h"

#include "foundation/files/folders.h"
#include "foundation/text/path.h"
#include "services/locale/locale_manager.h"

#include <tlhelp32.h>

namespace qel::test {

void RedirectLoginToSandbox()
{
    sandbox::Call("redirect_login", {{L"folder", GetParentFolder(GetProgramPath())}});
}

uint16_t LoginPort()
{
    return static_cast<uint16_t>(sandbox::Call("login_port").AsUint().value());
}

void ScriptLogin(JsonObject options)
{
    sandbox::Call("script_login", std::move(options));
}

std::string ServerFrame(int code, JsonObject fields)
{
    return sandbox::FromBlob(sandbox::Call("login_frame", {{L"code", code}, {L"fields", std::move(fields)}}));
}

JsonArray LoginRequests()
{
    const JsonValue requests = sandbox::Call("login_requests");
    return {requests.Items().begin(), requests.Items().end()};
}

void LoadTexts()
{
    ASSERT_TRUE(CLocaleManager::GetInstance().Initialize(L"KR", CLocaleManager::Source::Local));
}

size_t CountThreads()
{
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{sizeof entry};
    size_t count = 0;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    return count;
}

size_t CountHandles()
{
    // Wine's GetProcessHandleCount always says 0. Handles are small multiples of four, and free ones are used first.
    size_t count = 0;
    for (uintptr_t value = 4; value < 8192; value += 4)
    {
        DWORD flags = 0;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != FALSE;
    }
    return count;
}

} // namespace qel::test

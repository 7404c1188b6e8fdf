#include "app/provider/service_provider.h"
#include "app/qel_main.h"
#include "foundation/base/immortal.h"
#include "foundation/base/module.h"
#include "foundation/process/crash_hooks.h"
#include "foundation/text/encoding.h"
#include "qel/launcher.h"

#include <clocale>

namespace qel {
namespace {

constexpr size_t kLongestCommandLine = 65535;

uint32_t RunLauncher(std::wstring_view command_line, const SetupBlock* setup)
{
    // One taskbar group for all our hosts, whatever their files are called.
    using SetModelId = HRESULT(WINAPI*)(const wchar_t*);
    if (const auto set_id =
            FindExport<SetModelId>(GetModuleHandleW(L"Shell32.dll"), "SetCurrentProcessExplicitAppUserModelID"))
        set_id(L"Zorun.Qel.Launcher.{67D9E38C-D670-4d42-B380-3401F89268AF}");

    // Before the run starts any thread of its own.
    std::setlocale(LC_ALL, ".ACP"); // NOLINT(concurrency-mt-unsafe)
    return CQELMain::Run(std::wstring(command_line.substr(0, kLongestCommandLine)), setup);
}

} // namespace
} // namespace qel

uint32_t QELMain(HMODULE, const char* command_line)
{
    const std::wstring text = qel::AnsiToWide(command_line ? command_line : "");
    return qel::RunLauncher(text.size() <= qel::kLongestCommandLine ? text : std::wstring(), nullptr);
}

uint32_t QELMainWideCharArg(HMODULE, const wchar_t* command_line)
{
    return qel::RunLauncher(command_line ? command_line : L"", nullptr);
}

uint32_t QELSetupMain(HMODULE, const wchar_t* command_line, const QELSetupBlock* block)
{
    return block ? qel::RunLauncher(command_line ? command_line : L"", block) : 0;
}

extern "C" BOOL QueryQELServiceProvider(QELServiceProviderInterface** provider)
{
    // Never destroyed: a host may still call the provider while the process tears its statics down.
    static const qel::Immortal<qel::SkinnedPrompts> prompts;
    static const qel::Immortal<qel::CQELServiceProvider> instance(*prompts);
    if (provider)
        *provider = &*instance;
    return provider != nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, void*)
{
    qel::InstallCrashHooks();
    return TRUE;
}

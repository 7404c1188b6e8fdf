#include "foundation/process/shell.h"

#include "foundation/base/com.h"
#include "foundation/system/machine.h"

#include <shldisp.h>

namespace qel {

bool ShellOpen(const std::wstring& target)
{
    return Machine::Current().ShellExecute({.file = target}).has_value();
}

bool MinimizeAllWindows()
{
    ComPtr<IShellDispatch> shell;
    return SUCCEEDED(CoCreateInstance(CLSID_Shell, nullptr, CLSCTX_SERVER, IID_IShellDispatch, shell.PutVoid())) &&
           SUCCEEDED(shell->MinimizeAll());
}

} // namespace qel

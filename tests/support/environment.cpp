#include "support/environment.h"

#include "foundation/base/win32.h"

namespace qel::test {

std::wstring RigVariable(const wchar_t* name)
{
    std::wstring value(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
    return value;
}

std::wstring BuildFile(std::wstring_view relative_path)
{
    return RigVariable(L"QEL_BUILD").append(L"\\").append(relative_path);
}

} // namespace qel::test

#include "support/programs.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

// On a busy machine Wine now and then loses a start: the new process ends before a line of it has run, and the start
// fails with an internal error. Such a start is made again; any other failure is the test's.
constexpr int kStarts = 3;
constexpr DWORD kLostStart = ERROR_INTERNAL_ERROR;

} // namespace

UniqueHandle StartProgram(const std::wstring& program, std::wstring command_line, const wchar_t* folder)
{
    DWORD error = ERROR_SUCCESS;
    for (int start = 1; start <= kStarts; ++start)
    {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION started{};
        wchar_t* const arguments = command_line.empty() ? nullptr : command_line.data();
        if (CreateProcessW(program.empty() ? nullptr : program.c_str(), arguments, nullptr, nullptr, FALSE, 0, nullptr,
                           folder, &startup, &started))
        {
            const UniqueHandle thread(started.hThread);
            return UniqueHandle(started.hProcess);
        }
        if ((error = GetLastError()) != kLostStart)
            break;
    }
    ADD_FAILURE() << "can't start " << testing::PrintToString(program + L' ' + command_line) << ": error " << error;
    return {};
}

} // namespace qel::test

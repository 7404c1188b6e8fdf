#include "foundation/process/crash_hooks.h"

#include "foundation/base/win32.h"

#include <gtest/gtest.h>

#include <csignal>

namespace qel::test {
namespace {

struct CallsPureVirtual
{
    CallsPureVirtual() { Call(); }
    void Call() { Missing(); }
    virtual void Missing() = 0;
};

struct Concrete : CallsPureVirtual
{
    void Missing() override {}
};

/// Stands for the host's crash reporter: ends the process with the code of a non-continuable exception.
LONG WINAPI ExitWithCode(EXCEPTION_POINTERS* exception)
{
    if (exception->ExceptionRecord->ExceptionFlags & EXCEPTION_NONCONTINUABLE)
        TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

void ExpectCrash(DWORD code, void (*fail)())
{
    const auto run = [fail] {
        AddVectoredExceptionHandler(TRUE, ExitWithCode);
        InstallCrashHooks();
        fail();
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(static_cast<int>(code)), "");
}

TEST(CrashHooks, TurnRunTimeFailuresIntoStructuredExceptions)
{
    ExpectCrash(STATUS_NO_MEMORY, [] { operator delete(operator new(PTRDIFF_MAX)); });
    ExpectCrash(STATUS_ACCESS_VIOLATION, [] { Concrete(); });
    ExpectCrash(STATUS_ACCESS_VIOLATION, [] { std::abort(); });
    ExpectCrash(STATUS_ACCESS_VIOLATION, [] { std::raise(SIGTERM); });
}

} // namespace
} // namespace qel::test

#pragma once

#include "foundation/base/result.h"
#include "foundation/base/win32.h"

#include <string>

namespace qel::test {

/// The words of a failure, or none for a success, so that a test can compare either in one line.
template <typename T>
std::wstring WhyNot(const Result<T>& result)
{
    return result ? std::wstring() : result.Why().what;
}

/// The Windows error of a failure, or `ERROR_SUCCESS` for a success.
template <typename T>
DWORD ErrorOf(const Result<T>& result)
{
    return result ? DWORD{ERROR_SUCCESS} : result.Why().detail;
}

} // namespace qel::test

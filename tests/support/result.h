#pragma once

#include "foundation/base/result.h"

#include <string>

namespace qel::test {

/// The words of a failure, or none for a success, so that a test can compare either in one line.
template <typename T>
std::wstring WhyNot(const Result<T>& result)
{
    return result ? std::wstring() : result.Why().what;
}

} // namespace qel::test

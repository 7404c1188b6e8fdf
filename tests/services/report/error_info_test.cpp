#include "services/report/error_info.h"

#include "foundation/base/enums.h"

#include <gtest/gtest.h>

#include <tuple>

namespace qel::test {
namespace {

TEST(DiskRelatedError, GoesByResultAndDetails)
{
    using enum ErrorResult;
    const std::tuple<ErrorResult, uint64_t, bool> cases[] = {
        {ChecksumMismatch, 5, true},
        {ReadFile, 23, true},
        {ReadFile, 0x1'0000'0017, false},
        {WriteFile, 23, false},
        {InstallerEngine, 0x0001'0011'0000'0000, true},
        {InstallerEngine, 0x5'FFFF'FFEC, true},
        {InstallerEngine, 17, false},
    };
    for (const auto& [result, detail, related] : cases)
        EXPECT_EQ(IsDiskRelatedError({.detail = detail, .result = result}), related)
            << ToNumber(result) << ' ' << detail;
}

} // namespace
} // namespace qel::test

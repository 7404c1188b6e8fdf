/*
 * Reads the setup block out of a program's resources, loading the file as data so that none of its
 * code runs.
 */
#include "support/setup_program.h"

#include "foundation/base/unique.h"
#include "foundation/files/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace qel::test {

SetupBlock ReadSetupBlock(const std::wstring& program)
{
    constexpr uint16_t kSetupBlockResource = 999;
    const UniqueModule module(LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    const ByteView bytes = GetResourceBytes(module.Get(), kSetupBlockResource);
    EXPECT_EQ(bytes.size(), sizeof(SetupBlock));

    // A resource that is too short leaves the rest zero, and one too long is cut.
    SetupBlock block{};
    std::memcpy(&block, bytes.data(), std::min(bytes.size(), sizeof(block)));
    return block;
}

} // namespace qel::test

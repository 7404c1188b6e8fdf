#include "foundation/files/final_path.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

TEST(FinalPath, APathLeadsWhereItsLongestExistingPartLeads)
{
    const TempFolder temp;
    Put(temp / L"made\\file", "x");
    const std::optional<std::wstring> folder = ResolvePath(temp / L"made");
    ASSERT_TRUE(folder);

    // What isn't there yet goes below the place of what is, without "." and ".." and however it was spelt.
    EXPECT_EQ(ResolvePath(temp / L"made\\file"), *folder + L"\\file");
    EXPECT_EQ(ResolvePath(temp / L"made\\new\\.\\deeper\\..\\deep\\"), *folder + L"\\new\\deep");
    EXPECT_EQ(ResolvePath(temp / L"made\\..\\made\\new"), *folder + L"\\new");

    EXPECT_EQ(ResolvePath(L"made\\new"), std::nullopt);
    EXPECT_EQ(ResolvePath(L"\\made"), std::nullopt);
    EXPECT_EQ(ResolvePath(L""), std::nullopt);
}

} // namespace
} // namespace qel::test

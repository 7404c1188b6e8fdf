#include "foundation/base/byte_reader.h"
#include "foundation/base/thread.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

int closed = 0;

void CountClose(int)
{
    ++closed;
    SetLastError(ERROR_INVALID_HANDLE);
}

TEST(Unique, TakesBothKindsOfNoHandleAsEmpty)
{
    EXPECT_FALSE(UniqueHandle(nullptr));
    EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(UniqueSocket(INVALID_SOCKET));
}

TEST(Unique, ClosesOnceAndKeepsTheLastError)
{
    {
        Unique<int, CountClose> first(7);
        const Unique<int, CountClose> second(std::move(first));
        SetLastError(ERROR_DISK_FULL);
    }
    EXPECT_EQ(GetLastError(), DWORD{ERROR_DISK_FULL});
    EXPECT_EQ(closed, 1);
}

TEST(ByteReader, ReadsBothByteOrdersAndFailsForGoodAtTheEnd)
{
    const Bytes bytes{1, 2, 3, 4, 5};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.LittleEndian<uint16_t>(), 0x0201);
    EXPECT_EQ(reader.BigEndian<uint16_t>(), 0x0304);
    EXPECT_TRUE(reader.Ok());

    EXPECT_EQ(reader.LittleEndian<uint16_t>(), 0);
    EXPECT_EQ(reader.LittleEndian<uint8_t>(), 0);
    EXPECT_FALSE(reader.Ok());
}

TEST(ByteReader, RefusesSizesThatWouldWrap)
{
    const Bytes bytes(16);
    EXPECT_FALSE(ByteReader(bytes).Expect(uint64_t{1} << 61, 8));
    EXPECT_TRUE(ByteReader(bytes).Take((uint64_t{1} << 32) + 1).empty());
}

TEST(Thread, IsJoinedByItsOwner)
{
    const Event go;
    bool ended = false;
    {
        Thread thread;
        ASSERT_TRUE(thread.Start([&] { ended = go.Wait(); }));
        EXPECT_TRUE(thread.IsRunning());
        go.Set();
    }
    EXPECT_TRUE(ended);
}

} // namespace
} // namespace qel::test

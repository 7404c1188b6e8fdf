/*
 * Checks how the download size and the required disk space are worked out, from a served address
 * and from a stretch of a local file. Fetch starts the lookup and blocks until it settles, while
 * the last test uses SizesToCome directly to see the state in between. Sizes that can't be found
 * come out as zeros, whereas a cancelled wait gives no value at all.
 */
#include "engine/install/install_size.h"

#include "support/files.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

InstallSizeInfo Fetch(uint32_t game_code, const std::wstring& location)
{
    // This event is never set, so the wait can end only by settling; value() throws if it ends
    // without sizes.
    const Event never;
    return SizesToCome::FetchFromUrl(game_code, location).WaitSettled(never.Handle()).value();
}

TEST(InstallSize, ComesFromTheHeaderOrElseFromTheSumAndTheGame)
{
    // The rows that count add up to 400 + 600 = 1000. Mixed line ends, a blank line, a row without
    // a size and a surplus column must not disturb the sum.
    const std::string files = "\r\n\"a\",\"-1\",\"400\"\r\n\n\"no size\",\"7\"\n\"b\",\"2\",\"600\",\"9\"";
    // A number between the comma and the semicolon gives the required size plus a tenth, rounded
    // down: 123456 becomes 135801. Without such a header the sum is scaled by game: 1000 becomes
    // 1500, 3000 or 3200. A wrong or lower-case signature, or negative sizes, give zeros.
    const struct
    {
        std::string list;
        uint32_t game_code;
        uint64_t download;
        uint64_t required;
    } cases[] = {
        {"NFO300, 123456;" + files, 1, 1000, 135801},
        {"NFO300" + files, 1, 1000, 1500},
        {"NFO300,12" + files, 94224, 1000, 3000},
        {"NFO300;,12" + files, 589825, 1000, 3200},
        {"NFO200,5;" + files, 1, 0, 0},
        {"nfo300,5;" + files, 1, 0, 0},
        {"NFO300,-5;\n\"a\",\"1\",\"-5\"", 1, 0, 0},
    };
    const TempFolder temp;
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.list);
        // The argument after the address must not become part of what is fetched.
        const auto remote = Fetch(each.game_code, sandbox::Serve(L"/a.nfo", each.list) + L" /S");
        EXPECT_EQ(remote.download_bytes, each.download);
        EXPECT_EQ(remote.required_bytes, each.required);

        // The list starts after the 2 bytes of "MZ", and its length stops short of row "c", whose
        // 50 would otherwise raise the sum.
        Put(temp / L"setup.exe", "MZ" + each.list + "\n\"c\",\"3\",\"50\"");
        const auto local = InstallSizeInfo::LoadFromFile(each.game_code, temp / L"setup.exe", 2, each.list.size());
        EXPECT_EQ(local.download_bytes, 0u);
        EXPECT_EQ(local.required_bytes, each.required);
    }
}

TEST(InstallSize, IsTheLengthOfAnyOtherFileAndZeroWhenUnknown)
{
    // A file that is no list counts by its length: 200 to download, and half as much again, 300,
    // to install.
    const auto sizes = Fetch(1, sandbox::Serve(L"/setup.exe", std::string(200, 'x')));
    EXPECT_EQ(sizes.download_bytes, 200u);
    EXPECT_EQ(sizes.required_bytes, 300u);

    const TempFolder temp;
    Put(temp / L"setup.exe", "NFO300,5;");
    EXPECT_EQ(InstallSizeInfo::LoadFromFile(1, temp / L"setup.exe", 0, UINT32_MAX).required_bytes, 0u);
    EXPECT_NE(InstallSizeInfo::LoadFromFile(1, temp / L"setup.exe", 0, 0).required_bytes, 0u);

    // A length of 0 stands for the whole file, which can't be had from anywhere but its start.
    Put(temp / L"setup.exe", "MZNFO300,5;");
    EXPECT_EQ(InstallSizeInfo::LoadFromFile(1, temp / L"setup.exe", 2, 0).required_bytes, 0u);
    EXPECT_EQ(Fetch(1, sandbox::Url(L"/missing.nfo")).required_bytes, 0u);
}

TEST(InstallSize, IsUnknownSoonWhileTheServerIsSilent)
{
    // Nobody waits for them to look, and a wait for them ends in time: the server would keep it for most of a minute.
    using Clock = std::chrono::steady_clock;
    constexpr auto kSoon = std::chrono::seconds(20);
    const std::wstring list = sandbox::Serve(L"/a.nfo", "NFO300,5;");
    const std::wstring cabinet = sandbox::Serve(L"/a.cab", "MSCF");
    sandbox::Inject(L"/a.*", L"silence");
    for (const std::wstring& location : {list, cabinet})
    {
        const Clock::time_point asked = Clock::now();
        const SizesToCome coming = SizesToCome::FetchFromUrl(1, location);
        // Still unsettled right after the call, which shows that starting a lookup doesn't wait
        // for the reply.
        EXPECT_FALSE(coming.Settled()) << location;

        const Event never;
        const std::optional<InstallSizeInfo> sizes = coming.WaitSettled(never.Handle());
        ASSERT_TRUE(sizes) << location;
        EXPECT_EQ(sizes->download_bytes + sizes->required_bytes, 0u) << location;
        EXPECT_LT(Clock::now() - asked, kSoon) << location;

        // Set before the wait begins, so the result is empty, unlike the zeros of a lookup that
        // gave up.
        const Event cancel;
        cancel.Set();
        EXPECT_FALSE(SizesToCome::FetchFromUrl(1, location).WaitSettled(cancel.Handle())) << location;
    }
}

} // namespace
} // namespace qel::test

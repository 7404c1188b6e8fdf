#include "foundation/machine/disk_health.h"

#include "foundation/base/enums.h"
#include "foundation/codec/hex.h"
#include "foundation/log/log.h"
#include "foundation/text/strings.h"
#include "support/files.h"

#include <gmock/gmock.h>

#include <cstring>

namespace qel::test {
namespace {

using testing::ElementsAre;

/// A drive that answers from canned sectors, laid out by hand as the driver's documentation gives them.
struct CannedDrive : DeviceInterface
{
    static constexpr DWORD kGetVersion = 0x74080;
    static constexpr size_t kFirstEntry = 18;

    DWORD Control(DWORD code, ByteView request, std::span<uint8_t> reply) override
    {
        requests->push_back(Format(L"%X %u>%u %s", code, request.size(), reply.size(),
                                   EncodeHex(request.first(std::min<size_t>(request.size(), 13)))));
        if (code == kGetVersion)
        {
            reply[4] = capabilities;
            return error;
        }

        reply[4] = driver_error;
        reply[5] = 0x1B;
        const bool reads_attributes = request[4] == 0xD0;
        for (size_t i = 0; reads_attributes && i < raw_values.size(); ++i)
        {
            const std::span<uint8_t> entry = reply.subspan(kFirstEntry + 12 * i, 12);
            std::ranges::fill(entry, 0xEE);
            entry[0] = raw_values[i].first;
            std::memcpy(&entry[5], &raw_values[i].second, 6);
        }
        return error;
    }

    std::vector<std::pair<uint8_t, uint64_t>> raw_values;
    uint8_t capabilities = 4;
    uint8_t driver_error = 0;
    DWORD error = ERROR_SUCCESS;
    std::vector<std::wstring>* requests = nullptr;
};

class DiskHealth : public testing::Test
{
protected:
    DiskHealth() { CQELLog::GetInstance().Open(TempFolder() / L"disks.log"); }

    CannedDrive& Attach(int number) { return drives_[Format(LR"(\\.\PHYSICALDRIVE%d)", number)]; }

    std::vector<std::wstring> Check(const std::vector<std::wstring>& names)
    {
        return smart::CheckUnstablePhysicalDrives(names, [this](const std::wstring& path) {
            if (!drives_.contains(path))
                return std::unique_ptr<CannedDrive>();
            drives_[path].requests = &requests_;
            return std::make_unique<CannedDrive>(drives_[path]);
        });
    }

    /// The log's findings, without the headings and the prefixes.
    static std::vector<std::wstring> Findings()
    {
        constexpr std::wstring_view kPrefix = L"\t\t[S.M.A.R.T.]";
        const std::wstring log = CQELLog::GetInstance().GetLogText();
        std::vector<std::wstring> findings;
        for (const std::wstring_view line : SplitNonEmpty(log, L"\r\n"))
        {
            if (const size_t start = line.find(kPrefix); start != line.npos)
                findings.emplace_back(Trim(line.substr(start + kPrefix.size())));
        }
        return findings;
    }

    std::map<std::wstring, CannedDrive> drives_;
    std::vector<std::wstring> requests_;
};

TEST_F(DiskHealth, StopsAtTheFirstWatchedCounterAboveZero)
{
    Attach(0).capabilities = 3;
    Attach(1).raw_values = {{0x05, 9}, {0x09, 5000}, {0x05, 0}, {0xB8, 0x0100'0000'0003}, {0xC5, 1}};

    EXPECT_THAT(Check({L"C:", L"E:"}), ElementsAre(L"E:"));
    EXPECT_THAT(Findings(),
                ElementsAre(L"[05] No Problem", L"[0A] Attribute Not Exist", L"[B8] Raw Value = 1099511627779"));
    EXPECT_THAT(requests_,
                ElementsAre(L"74080 0>24 ", L"74080 0>24 ", L"7C084 33>17 00000000d800004fc2a0b00001",
                            L"7C088 33>1024 00040000d001014fc2a0b00001", L"7C088 33>1024 00040000d101014fc2a0b00001"));
}

TEST_F(DiskHealth, ADriveThatCannotBeAskedIsLoggedAndTheCheckGoesOn)
{
    Attach(1).error = ERROR_NOT_SUPPORTED;
    Attach(2).driver_error = 9;
    Attach(3).raw_values = {{0x05, 1}};

    EXPECT_THAT(Check({L"C:", L"D:", L"E:", L"F:"}), ElementsAre(L"F:"));
    EXPECT_THAT(Findings(), ElementsAre(L"Null Handle Error (smart::core::PhysicalDrive::IsCommandCapable)",
                                        L"Win32 Error : 50 (0x00000032) (smart::core::PhysicalDrive::IsCommandCapable)",
                                        L"Driver Error : 9-27 (0x09-0x1B) (smart::core::PhysicalDrive::EnableSmart)",
                                        L"[05] Raw Value = 1"));
}

TEST_F(DiskHealth, HealthyDrivesAreNotListed)
{
    Attach(0).raw_values = {{0x05, 0}, {0x09, 5000}, {0xC9, 0}};
    EXPECT_THAT(Check({L"C:"}), ElementsAre());
    EXPECT_EQ(Findings().size(), 8u);
}

} // namespace
} // namespace qel::test

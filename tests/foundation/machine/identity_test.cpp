#include "foundation/codec/hex.h"
#include "foundation/machine/device_id.h"
#include "foundation/machine/machine_info.h"
#include "foundation/machine/machine_key_file.h"
#include "support/files.h"

#include <gmock/gmock.h>

namespace qel::test {
namespace {

constexpr MacAddress kAddress{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr uint32_t kSerial = 0xA1B2C3D4;

// The golden values were worked out from docs/formats.md by another program.

Bytes GoldenKeyFile()
{
    Bytes file{'K', 'M', 1, 0};
    AppendLittleEndian(file, uint32_t{0x6CC9CC77});
    AppendLittleEndian(file, uint16_t{950});
    for (int i = 0; i < 1014; ++i)
        file.push_back(static_cast<uint8_t>(i));
    return file;
}

TEST(MachineKeyFile, ReadsTheGoldenFileAndNoDamagedOne)
{
    const Bytes golden = GoldenKeyFile();
    const std::wstring path = CZrMachineKeyFile::GetFilePath().value();
    EXPECT_TRUE(path.ends_with(LR"(\Zorun\Common\zrmk.dat)"));
    Put(path, std::string(AsText(golden)) + "extra");
    EXPECT_EQ(CZrMachineKeyFile::ReadMachineKey(), 0x2CEDD3BEu);

    EXPECT_EQ(CZrMachineKeyFile::ParseMachineKey(ByteView(golden).first(golden.size() - 1)), 0u);
    for (size_t i = 0; i < golden.size(); ++i)
    {
        Bytes damaged = golden;
        ++damaged[i];
        EXPECT_EQ(CZrMachineKeyFile::ParseMachineKey(damaged), 0u) << i;
    }
}

TEST(MachineKeyFile, EachNewFileHasAnotherKey)
{
    ASSERT_TRUE(CZrMachineKeyFile::Create());
    const uint32_t first = CZrMachineKeyFile::ReadMachineKey();
    ASSERT_TRUE(CZrMachineKeyFile::Create());

    EXPECT_NE(first, 0u);
    EXPECT_THAT(CZrMachineKeyFile::ReadMachineKey(), testing::Not(testing::AnyOf(0u, first)));
}

TEST(MachineId, EncodesTheGoldenText)
{
    EXPECT_EQ(CZrMachineInfo::Encode({kAddress, kSerial, 0x01020304}, {0x9C, 0x5B, 0xE1}), L"5GvDWR_6aFiPWkqY6Q5beV8");
}

TEST(MachineId, NamesItsMissingPartsAndDiffersEachTime)
{
    const MachineId without_key = CZrMachineInfo::GetMachineId(L"");
    EXPECT_EQ(without_key.parts, MachineId::kVolumeSerial);
    EXPECT_EQ(without_key.diagnostics, L"mac(1)return(0)machinekey(2)");
    EXPECT_EQ(without_key.text.size(), 23u);

    ASSERT_TRUE(CZrMachineKeyFile::Create());
    const MachineId with_key = CZrMachineInfo::GetMachineId(L"");
    EXPECT_EQ(with_key.parts, MachineId::kVolumeSerial | MachineId::kMachineKey);
    EXPECT_NE(CZrMachineInfo::GetMachineId(L"").text, with_key.text);
}

TEST(DeviceId, TakesTheLargestRealEthernetAddress)
{
    constexpr uint32_t kEthernet = 6;
    constexpr uint32_t kWireless = 71;
    const NetworkAdapter adapters[] = {
        {kWireless, {0xFF}},
        {kEthernet, {'D', 'E', 'S', 'T'}},
        {kEthernet, kAddress},
        {kEthernet, {0x00, 0x10, 0xFF}},
    };

    EXPECT_EQ(EncodeHex(MakeDeviceId(adapters, kSerial)), L"001122334455d4c3b2a100000000b2ac");
    EXPECT_EQ(MakeDeviceId(std::span(adapters).first(2), 0), Bytes(16));
    EXPECT_NE(GetDeviceId(), Bytes(16));
}

} // namespace
} // namespace qel::test

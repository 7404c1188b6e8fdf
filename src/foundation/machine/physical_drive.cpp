#include "foundation/machine/physical_drive.h"

#include "foundation/base/byte_reader.h"
#include "foundation/text/format.h"

#include <winioctl.h>

#include <cstring>
#include <limits>

namespace qel::smart::core {
namespace {

constexpr uint8_t kDriveAndHead = 0xA0;
constexpr size_t kReceiveBufferSize = 1024;

// A reply to a read command: the driver's header, the revision of the table, and its entries.
constexpr size_t kTableOffset = offsetof(SENDCMDOUTPARAMS, bBuffer) + sizeof(uint16_t);
constexpr size_t kEntryCount = 30;
constexpr size_t kEntrySize = 12;

SENDCMDINPARAMS MakeCommand(uint32_t drive, uint8_t feature)
{
    SENDCMDINPARAMS command{};
    command.irDriveRegs.bFeaturesReg = feature;
    command.irDriveRegs.bCylLowReg = SMART_CYL_LOW;
    command.irDriveRegs.bCylHighReg = SMART_CYL_HI;
    command.irDriveRegs.bDriveHeadReg = kDriveAndHead;
    command.irDriveRegs.bCommandReg = SMART_CMD;
    command.bDriveNumber = static_cast<uint8_t>(drive);
    return command;
}

ByteView AsRequest(const SENDCMDINPARAMS& command)
{
    return {reinterpret_cast<const uint8_t*>(&command), sizeof(command)};
}

template <typename Record>
Record AsRecord(const Bytes& reply)
{
    Record record;
    std::memcpy(&record, reply.data(), sizeof(record));
    return record;
}

void CheckDriverStatus(const wchar_t* method, const Bytes& reply)
{
    const DRIVERSTATUS status = AsRecord<SENDCMDOUTPARAMS>(reply).DriverStatus;
    if (status.bDriverError != SMART_NO_ERROR)
        throw ErrorContext<ErrorKind::DriverError>{method, status.bDriverError, status.bIDEError};
}

/// Calls `visit` for each entry in use, with its id and a reader for the fields behind that.
template <typename Visit>
void ForEachEntry(ByteView reply, Visit visit)
{
    ByteReader table(reply);
    table.Skip(kTableOffset);
    for (size_t i = 0; i < kEntryCount; ++i)
    {
        ByteReader entry(table.Take(kEntrySize));
        if (const auto id = entry.LittleEndian<uint8_t>(); id != 0)
            visit(id, entry);
    }
}

} // namespace

PhysicalDrive::PhysicalDrive(uint32_t number, const DeviceOpener& open)
    : number_(number), device_(open(Format(LR"(\\.\PHYSICALDRIVE%d)", number)))
{
}

bool PhysicalDrive::IsCommandCapable()
{
    constexpr const wchar_t* kMethod = L"smart::core::PhysicalDrive::IsCommandCapable";
    const Bytes reply = Request(kMethod, SMART_GET_VERSION, {}, sizeof(GETVERSIONINPARAMS));
    return AsRecord<GETVERSIONINPARAMS>(reply).fCapabilities & CAP_SMART_CMD;
}

void PhysicalDrive::EnableSmart()
{
    constexpr const wchar_t* kMethod = L"smart::core::PhysicalDrive::EnableSmart";
    const SENDCMDINPARAMS command = MakeCommand(number_, ENABLE_SMART);
    CheckDriverStatus(kMethod,
                      Request(kMethod, SMART_SEND_DRIVE_COMMAND, AsRequest(command), sizeof(SENDCMDOUTPARAMS)));
}

void PhysicalDrive::LoadSmartAttributes()
{
    RequireOpen(L"smart::core::PhysicalDrive::LoadSmartAttributes");

    std::map<uint8_t, Attribute> attributes;
    ForEachEntry(ReceiveDriveData(READ_ATTRIBUTES), [&](uint8_t id, ByteReader& entry) {
        entry.Skip(sizeof(uint16_t)); // Flags.
        Attribute& attribute = attributes[id];
        attribute.current = entry.LittleEndian<uint8_t>();
        attribute.worst = entry.LittleEndian<uint8_t>();
        attribute.raw = entry.LittleEndian<uint32_t>();
        attribute.raw |= uint64_t{entry.LittleEndian<uint16_t>()} << std::numeric_limits<uint32_t>::digits;
    });
    ForEachEntry(ReceiveDriveData(READ_THRESHOLDS), [&](uint8_t id, ByteReader& entry) {
        if (const auto found = attributes.find(id); found != attributes.end())
            found->second.threshold = entry.LittleEndian<uint8_t>();
    });
    attributes_ = std::move(attributes);
}

uint64_t PhysicalDrive::GetRawValue(uint8_t id) const
{
    constexpr const wchar_t* kMethod = L"smart::core::PhysicalDrive::GetRawValue";
    RequireOpen(kMethod);

    const auto found = attributes_.find(id);
    if (found == attributes_.end())
        throw ErrorContext<ErrorKind::NoSuchAttribute>{kMethod};
    return found->second.raw;
}

Bytes PhysicalDrive::ReceiveDriveData(uint8_t command)
{
    constexpr const wchar_t* kMethod = L"smart::core::PhysicalDrive::ReceiveDriveData";
    SENDCMDINPARAMS request = MakeCommand(number_, command);
    request.cBufferSize = kReceiveBufferSize;
    request.irDriveRegs.bSectorCountReg = 1;
    request.irDriveRegs.bSectorNumberReg = 1;

    Bytes reply = Request(kMethod, SMART_RCV_DRIVE_DATA, AsRequest(request), kReceiveBufferSize);
    CheckDriverStatus(kMethod, reply);
    return reply;
}

void PhysicalDrive::RequireOpen(const wchar_t* method) const
{
    if (!device_)
        throw ErrorContext<ErrorKind::NotOpen>{method};
}

Bytes PhysicalDrive::Request(const wchar_t* method, DWORD code, ByteView request, size_t reply_size)
{
    RequireOpen(method);

    Bytes reply(reply_size);
    if (const DWORD error = device_->Control(code, request, reply); error != ERROR_SUCCESS)
        throw ErrorContext<ErrorKind::RequestFailed>{method, error};
    return reply;
}

} // namespace qel::smart::core

#pragma once

#include "foundation/machine/device.h"

#include <map>
#include <optional>

namespace qel::smart::core {

enum class ErrorKind
{
    NotOpen,
    RequestFailed,
    DriverError,
    NoSuchAttribute,
};

/// What `PhysicalDrive` throws, one type for each kind. Each names the method that failed.
template <ErrorKind Kind>
struct ErrorContext
{
    std::wstring method;
};

template <>
struct ErrorContext<ErrorKind::RequestFailed>
{
    std::wstring method;
    DWORD error;
};

template <>
struct ErrorContext<ErrorKind::DriverError>
{
    std::wstring method;
    uint8_t driver_error;
    uint8_t ide_error;
};

struct Attribute
{
    uint8_t current = 0;
    uint8_t worst = 0;
    uint64_t raw = 0;
    std::optional<uint8_t> threshold;
};

/// Talks to one drive through the disk driver's ATA S.M.A.R.T. requests. Every method throws an `ErrorContext` when it
/// fails; the constructor never does.
class PhysicalDrive
{
public:
    PhysicalDrive(uint32_t number, const DeviceOpener& open);

    bool IsCommandCapable();
    void EnableSmart();
    void LoadSmartAttributes();

    /// Of an attribute that `LoadSmartAttributes` found.
    uint64_t GetRawValue(uint8_t id) const;

private:
    /// The driver's header, then the sector that the drive answers a read command with.
    Bytes ReceiveDriveData(uint8_t command);

    void RequireOpen(const wchar_t* method) const;
    Bytes Request(const wchar_t* method, DWORD code, ByteView request, size_t reply_size);

    uint32_t number_;
    std::unique_ptr<DeviceInterface> device_;
    std::map<uint8_t, Attribute> attributes_;
};

} // namespace qel::smart::core

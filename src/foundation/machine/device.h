#pragma once

#include "foundation/base/bytes.h"
#include "foundation/base/win32.h"

#include <functional>
#include <memory>
#include <string>

namespace qel {

/// An open device that takes control requests.
class DeviceInterface
{
public:
    virtual ~DeviceInterface() = default;

    /// `ERROR_SUCCESS`, or the Windows error.
    virtual DWORD Control(DWORD code, ByteView request, std::span<uint8_t> reply) = 0;
};

/// Opens a device by its path, such as "\\.\PHYSICALDRIVE0". Null when it can't be opened.
using DeviceOpener = std::function<std::unique_ptr<DeviceInterface>(const std::wstring& path)>;

/// The `DeviceOpener` for this machine's own devices.
std::unique_ptr<DeviceInterface> OpenDevice(const std::wstring& path);

} // namespace qel

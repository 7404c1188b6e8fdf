#include "foundation/machine/device.h"

#include "foundation/base/unique.h"

namespace qel {
namespace {

class SystemDevice final : public DeviceInterface
{
public:
    explicit SystemDevice(UniqueHandle handle) : handle_(std::move(handle)) {}

    DWORD Control(DWORD code, ByteView request, std::span<uint8_t> reply) override
    {
        DWORD returned = 0;
        if (!DeviceIoControl(handle_.Get(), code, const_cast<uint8_t*>(request.data()),
                             static_cast<DWORD>(request.size()), reply.data(), static_cast<DWORD>(reply.size()),
                             &returned, nullptr))
            return GetLastError();
        return ERROR_SUCCESS;
    }

private:
    UniqueHandle handle_;
};

} // namespace

std::unique_ptr<DeviceInterface> OpenDevice(const std::wstring& path)
{
    UniqueHandle handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_SYSTEM, nullptr));
    return handle ? std::make_unique<SystemDevice>(std::move(handle)) : nullptr;
}

} // namespace qel

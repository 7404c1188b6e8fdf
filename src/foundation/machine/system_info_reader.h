#pragma once

#include "foundation/base/com.h"

#include <cstdint>
#include <string>
#include <vector>

struct IDxDiagContainer;
struct IDxDiagProvider;
struct IWbemServices;

namespace qel {

/// One entry for each display adapter. Read through WMI, a list lacks the adapters that have no such value.
struct DisplayDevices
{
    std::vector<std::wstring> descriptions;
    std::vector<std::wstring> driver_names;
    std::vector<std::wstring> driver_versions;
};

/// Hardware and system facts from DxDiag, or from WMI where DxDiag gives none. A source that is not open gives empty
/// texts and lists. Opening can take seconds. A reader belongs to one thread, on which it keeps COM initialised.
class SystemInfoReader
{
public:
    SystemInfoReader();
    ~SystemInfoReader();

    bool OpenDxDiag();
    bool OpenWmi();

    std::wstring GetOsName() const;
    std::wstring GetProcessorName() const;

    /// Such as "16384MB RAM".
    std::wstring GetMemoryText() const;

    /// Such as "DirectX 12". DxDiag alone knows it; without, "FAILED TO GET DX VERSION".
    std::wstring GetDxVersionText() const;

    /// 0 when unknown.
    int32_t GetDirectXMajorVersion() const;

    DisplayDevices GetDisplayDevices() const;
    std::vector<std::wstring> GetSoundDevices() const;

private:
    ComApartment apartment_;
    ComPtr<IDxDiagProvider> dxdiag_provider_;
    ComPtr<IDxDiagContainer> dxdiag_root_;
    ComPtr<IDxDiagContainer> dxdiag_system_;
    ComPtr<IWbemServices> wmi_;
};

/// The number that the second word of a DirectX version text begins with: 9 for "DirectX 9.0c". 0 when there is none.
int32_t ParseDirectXMajorVersion(std::wstring_view text);

} // namespace qel

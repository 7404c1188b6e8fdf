#include "foundation/machine/system_info_reader.h"

#include "foundation/base/bytes.h"
#include "foundation/base/unique.h"
#include "foundation/text/format.h"
#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"

#include <dxdiag.h>
#include <wbemcli.h>

#include <array>
#include <optional>

namespace qel {
namespace {

// No import library defines these two.
constexpr CLSID kDxDiagProviderClass{0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
constexpr IID kDxDiagProviderInterface{0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};

using Texts = std::vector<std::wstring>;
using DxDiagContainer = ComPtr<IDxDiagContainer>;
using WmiInstance = ComPtr<IWbemClassObject>;

UniqueBstr MakeBstr(const std::wstring& text)
{
    return UniqueBstr(SysAllocString(text.c_str()));
}

std::optional<std::wstring> TextOf(const VARIANT& value)
{
    if (value.vt != VT_BSTR)
        return std::nullopt;
    return value.bstrVal ? std::wstring(value.bstrVal) : std::wstring();
}

std::wstring GetDxDiagProperty(const DxDiagContainer& container, const wchar_t* name)
{
    Variant value;
    if (!container || FAILED(container->GetProp(name, &value)))
        return {};
    return TextOf(value).value_or(std::wstring());
}

/// The children of the container at a dotted `path`.
std::vector<DxDiagContainer> ListDxDiagDevices(const DxDiagContainer& root, const wchar_t* path)
{
    DxDiagContainer parent;
    DWORD count = 0;
    if (!root || FAILED(root->GetChildContainer(path, parent.Put())) || !parent ||
        FAILED(parent->GetNumberOfChildContainers(&count)))
        return {};

    constexpr DWORD kNameCapacity = 256;
    std::vector<DxDiagContainer> devices;
    for (DWORD index = 0; index < count; ++index)
    {
        std::array<wchar_t, kNameCapacity> name{};
        DxDiagContainer device;
        if (SUCCEEDED(parent->EnumChildContainerNames(index, name.data(), kNameCapacity)) &&
            SUCCEEDED(parent->GetChildContainer(name.data(), device.Put())))
            devices.push_back(std::move(device));
    }
    return devices;
}

/// One text for each device, empty ones included.
Texts CollectDxDiagChildProperties(const std::vector<DxDiagContainer>& devices, const wchar_t* name)
{
    Texts texts;
    for (const DxDiagContainer& device : devices)
        texts.push_back(GetDxDiagProperty(device, name));
    return texts;
}

std::vector<WmiInstance> ListWmiInstances(const ComPtr<IWbemServices>& wmi, const wchar_t* class_name)
{
    ComPtr<IEnumWbemClassObject> results;
    if (!wmi || FAILED(wmi->ExecQuery(MakeBstr(L"WQL").Get(), MakeBstr(Format(L"SELECT * FROM %s", class_name)).Get(),
                                      WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, results.Put())))
        return {};

    std::vector<WmiInstance> instances;
    WmiInstance instance;
    ULONG count = 0;
    while (SUCCEEDED(results->Next(WBEM_INFINITE, 1, instance.Put(), &count)) && count == 1)
        instances.push_back(instance);
    return instances;
}

/// From the first instance that has the property; empty unless it is a text there.
std::wstring GetWmiProperty(const std::vector<WmiInstance>& instances, const wchar_t* name)
{
    for (const WmiInstance& instance : instances)
    {
        if (Variant value; SUCCEEDED(instance->Get(name, 0, &value, nullptr, nullptr)))
            return TextOf(value).value_or(std::wstring());
    }
    return {};
}

/// Leaves out the instances whose property is no text.
Texts CollectWmiInstanceProperties(const std::vector<WmiInstance>& instances, const wchar_t* name)
{
    Texts texts;
    for (const WmiInstance& instance : instances)
    {
        Variant value;
        instance->Get(name, 0, &value, nullptr, nullptr);
        if (std::optional<std::wstring> text = TextOf(value))
            texts.push_back(std::move(*text));
    }
    return texts;
}

} // namespace

SystemInfoReader::SystemInfoReader() = default;
SystemInfoReader::~SystemInfoReader() = default;

bool SystemInfoReader::OpenDxDiag()
{
    dxdiag_system_.Reset();
    dxdiag_root_.Reset();
    dxdiag_provider_.Reset();

    DXDIAG_INIT_PARAMS parameters{sizeof(parameters), DXDIAG_DX9_SDK_VERSION};
    auto provider = ComPtr<IDxDiagProvider>::Create(kDxDiagProviderClass, kDxDiagProviderInterface);
    DxDiagContainer root;
    DxDiagContainer system;
    if (!provider || FAILED(provider->Initialize(&parameters)) || FAILED(provider->GetRootContainer(root.Put())) ||
        FAILED(root->GetChildContainer(L"DxDiag_SystemInfo", system.Put())))
        return false;

    dxdiag_provider_ = std::move(provider);
    dxdiag_root_ = std::move(root);
    dxdiag_system_ = std::move(system);
    return true;
}

bool SystemInfoReader::OpenWmi()
{
    wmi_.Reset();

    constexpr LONG kAnyAuthenticationService = -1;
    const HRESULT secured =
        CoInitializeSecurity(nullptr, kAnyAuthenticationService, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    if (FAILED(secured) && secured != RPC_E_TOO_LATE)
        return false;

    const auto locator = ComPtr<IWbemLocator>::Create(CLSID_WbemLocator);
    ComPtr<IWbemServices> services;
    if (!locator || FAILED(locator->ConnectServer(MakeBstr(L"ROOT\\CIMV2").Get(), nullptr, nullptr, nullptr,
                                                  WBEM_FLAG_CONNECT_USE_MAX_WAIT, nullptr, nullptr, services.Put())))
        return false;
    if (FAILED(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE)))
        return false;

    wmi_ = std::move(services);
    return true;
}

std::wstring SystemInfoReader::GetOsName() const
{
    if (std::wstring name = GetDxDiagProperty(dxdiag_system_, L"szOSExLongLocalized"); !name.empty())
        return name;

    const auto systems = ListWmiInstances(wmi_, L"Win32_OperatingSystem");
    if (systems.empty())
        return {};
    return GetWmiProperty(systems, L"Caption") + L' ' + GetWmiProperty(systems, L"OSArchitecture");
}

std::wstring SystemInfoReader::GetProcessorName() const
{
    if (std::wstring name = GetDxDiagProperty(dxdiag_system_, L"szProcessorEnglish"); !name.empty())
        return name;
    return GetWmiProperty(ListWmiInstances(wmi_, L"Win32_Processor"), L"Name");
}

std::wstring SystemInfoReader::GetMemoryText() const
{
    if (std::wstring text = GetDxDiagProperty(dxdiag_system_, L"szPhysicalMemoryEnglish"); !text.empty())
        return text;

    const auto bytes =
        ParseNumber<uint64_t>(GetWmiProperty(ListWmiInstances(wmi_, L"Win32_ComputerSystem"), L"TotalPhysicalMemory"));
    return bytes ? Format(L"%I64uMB RAM", *bytes / kMiB) : std::wstring();
}

std::wstring SystemInfoReader::GetDxVersionText() const
{
    const std::wstring text = GetDxDiagProperty(dxdiag_system_, L"szDirectXVersionLongEnglish");
    return text.empty() ? L"FAILED TO GET DX VERSION" : text;
}

int32_t SystemInfoReader::GetDirectXMajorVersion() const
{
    return ParseDirectXMajorVersion(GetDxVersionText());
}

DisplayDevices SystemInfoReader::GetDisplayDevices() const
{
    if (const auto devices = ListDxDiagDevices(dxdiag_root_, L"DxDiag_DisplayDevices"); !devices.empty())
    {
        return {CollectDxDiagChildProperties(devices, L"szDescription"),
                CollectDxDiagChildProperties(devices, L"szDriverName"),
                CollectDxDiagChildProperties(devices, L"szDriverVersion")};
    }

    const auto controllers = ListWmiInstances(wmi_, L"Win32_VideoController");
    return {CollectWmiInstanceProperties(controllers, L"Caption"),
            CollectWmiInstanceProperties(controllers, L"InstalledDisplayDrivers"),
            CollectWmiInstanceProperties(controllers, L"DriverVersion")};
}

std::vector<std::wstring> SystemInfoReader::GetSoundDevices() const
{
    if (const auto devices = ListDxDiagDevices(dxdiag_root_, L"DxDiag_DirectSound.DxDiag_SoundDevices");
        !devices.empty())
        return CollectDxDiagChildProperties(devices, L"szDescription");
    return CollectWmiInstanceProperties(ListWmiInstances(wmi_, L"Win32_SoundDevice"), L"ProductName");
}

int32_t ParseDirectXMajorVersion(std::wstring_view text)
{
    const std::vector<std::wstring_view> words = SplitNonEmpty(text, L" ");
    return words.size() > 1 ? LeadingInt(words[1]) : 0;
}

} // namespace qel

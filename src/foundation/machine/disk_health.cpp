#include "foundation/machine/disk_health.h"

#include "foundation/log/log.h"
#include "foundation/machine/drives.h"
#include "foundation/machine/physical_drive.h"

namespace qel {

namespace smart {
namespace {

using core::ErrorContext;
using core::ErrorKind;

/// Counters that stay at zero on a healthy drive.
constexpr uint8_t kWatchedAttributes[] = {
    0x05, // Reallocated sectors.
    0x0A, // Spin retries.
    0xB8, // End-to-end errors.
    0xBC, // Command time-outs.
    0xC4, // Reallocation events.
    0xC5, // Pending sectors.
    0xC6, // Uncorrectable sectors.
    0xC9, // Soft read errors.
};

bool ReportsTrouble(const core::PhysicalDrive& drive)
{
    for (const uint8_t id : kWatchedAttributes)
    {
        try
        {
            if (const uint64_t raw = drive.GetRawValue(id); raw != 0)
            {
                Log(L"\t\t[S.M.A.R.T.][%02X] Raw Value = %I64d", id, raw);
                return true;
            }
            Log(L"\t\t[S.M.A.R.T.][%02X] No Problem", id);
        }
        // Once the attributes are loaded, a missing one is the only failure left here.
        catch (const ErrorContext<ErrorKind::NoSuchAttribute>&)
        {
            Log(L"\t\t[S.M.A.R.T.][%02X] Attribute Not Exist", id);
        }
    }
    return false;
}

bool IsUnstable(uint32_t number, const DeviceOpener& open)
{
    try
    {
        core::PhysicalDrive drive(number, open);
        if (!drive.IsCommandCapable())
            return false;

        drive.EnableSmart();
        drive.LoadSmartAttributes();
        return ReportsTrouble(drive);
    }
    catch (const ErrorContext<ErrorKind::NotOpen>& failure)
    {
        Log(L"\t\t[S.M.A.R.T.] Null Handle Error (%s)", failure.method);
    }
    catch (const ErrorContext<ErrorKind::RequestFailed>& failure)
    {
        Log(L"\t\t[S.M.A.R.T.] Win32 Error : %d (0x%08X) (%s)", failure.error, failure.error, failure.method);
    }
    catch (const ErrorContext<ErrorKind::DriverError>& failure)
    {
        Log(L"\t\t[S.M.A.R.T.] Driver Error : %d-%d (0x%02X-0x%02X) (%s)", failure.driver_error, failure.ide_error,
            failure.driver_error, failure.ide_error, failure.method);
    }
    catch (...)
    {
        Log(L"\t\t[S.M.A.R.T.] Unknown Exception Handled.");
    }
    return false;
}

} // namespace

std::vector<std::wstring> CheckUnstablePhysicalDrives()
{
    return CheckUnstablePhysicalDrives(GetFixedDrives(), OpenDevice);
}

std::vector<std::wstring> CheckUnstablePhysicalDrives(const std::vector<std::wstring>& drives, const DeviceOpener& open)
{
    Log(L"[S.M.A.R.T.] Check Unstable Physical Drive(s)");

    std::vector<std::wstring> unstable;
    for (uint32_t number = 0; number < drives.size(); ++number)
    {
        Log(L"\t[S.M.A.R.T.] \\\\.\\PhysicalDrive%d (%s)", number, drives[number]);
        if (IsUnstable(number, open))
            unstable.push_back(drives[number]);
    }
    return unstable;
}

} // namespace smart
} // namespace qel

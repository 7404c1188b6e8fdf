#pragma once

#include "foundation/base/lock.h"
#include "foundation/process/host_handover.h"
#include "foundation/system/machine.h"

namespace qel::test {

/// Stands for the player's machine while it lives. A fact that is left unset is the real machine's.
/// Set the facts before other threads ask for them.
class FakeMachine : public Machine
{
public:
    FakeMachine() { SetCurrent(this); }
    ~FakeMachine() override { SetCurrent(nullptr); }

    std::optional<bool> administrator;
    std::optional<OsVersion> version;
    std::optional<bool> native_x64;
    std::optional<bool> wow64;
    std::optional<std::vector<Drive>> drives;

    /// The bytes that are free on every volume.
    std::optional<uint64_t> free_space;

    /// The shell only records what it is asked, and fails with this error unless it is 0. A program that it "starts"
    /// takes a run that is handed to it, as a host that can would.
    DWORD shell_error = ERROR_SUCCESS;

    /// Has the real shell do what was recorded.
    bool real_shell = false;

    std::vector<ShellRequest> ShellRequests() const
    {
        const std::scoped_lock lock(mutex_);
        return shell_requests_;
    }

    bool IsAdministrator() override { return administrator.value_or(Machine::IsAdministrator()); }
    OsVersion GetOsVersion() override { return version.value_or(Machine::GetOsVersion()); }
    bool IsNativeX64() override { return native_x64.value_or(Machine::IsNativeX64()); }
    bool IsWow64() override { return wow64.value_or(Machine::IsWow64()); }
    std::vector<Drive> GetDrives() override { return drives ? *drives : Machine::GetDrives(); }

    std::optional<DiskSpace> GetDiskSpace(const std::wstring& folder) override
    {
        return free_space ? DiskSpace{*free_space, *free_space, *free_space} : Machine::GetDiskSpace(folder);
    }

    std::optional<UniqueHandle> ShellExecute(const ShellRequest& request) override
    {
        Record(request);
        if (real_shell)
            return Machine::ShellExecute(request);

        SetLastError(shell_error);
        if (shell_error != ERROR_SUCCESS)
            return std::nullopt;
        if (const HandedOverRun run = HandedOverRun::Take())
            run.Confirm();
        return UniqueHandle();
    }

private:
    void Record(const ShellRequest& request)
    {
        const std::scoped_lock lock(mutex_);
        shell_requests_.push_back(request);
    }

    mutable Mutex mutex_;
    std::vector<ShellRequest> shell_requests_;
};

} // namespace qel::test

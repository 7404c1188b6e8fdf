#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel {

/// The fixed drives in the order of their letters, as "C:" and as "C:\".
std::vector<std::wstring> GetFixedDrives();
std::vector<std::wstring> GetFixedDriveRoots();

/// The bytes that this user may still write on the volume of an existing folder.
std::optional<uint64_t> QueryFreeDiskSpace(const std::wstring& folder);

/// All free bytes, whatever the user's quota, on the volume of `folder` or else on the system's. 0 on failure.
uint64_t GetFreeDiskSpace(const std::wstring& folder = {});

/// The serial number of the system's volume. 0 only on failure: a serial of 0 is given as 1.
uint32_t GetSystemVolumeSerial();

} // namespace qel

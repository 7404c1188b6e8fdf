#pragma once

#include "foundation/base/win32.h"

#include <string>
#include <vector>

namespace qel {

struct OpenFileHandle
{
    DWORD process_id = 0;
    std::wstring device_path; ///< "\Device\HarddiskVolume1\a"
};

/// The files on disk that any process holds open, as far as we may look. Slow: it visits every handle of the system.
std::vector<OpenFileHandle> ListOpenFiles();

} // namespace qel

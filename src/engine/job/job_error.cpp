#include "engine/job/job_error.h"

#include <cerrno>

namespace qel {

bool JobFailure::IsDiskFull() const
{
    return sub_code == ENOSPC || sub_code == ERROR_HANDLE_DISK_FULL || sub_code == ERROR_DISK_FULL;
}

} // namespace qel

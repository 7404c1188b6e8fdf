#include "engine/job/job_progress.h"

#include <algorithm>
#include <limits>

namespace qel {
namespace {

constexpr uint32_t kInstallDownloadEnd = 700;

struct PatchScale
{
    uint32_t check_end;
    uint32_t download_end;
};

constexpr PatchScale kFirstAttemptScale{400, 800};
constexpr PatchScale kRetryScale{0, 700};

uint32_t Interpolate(uint32_t low, uint32_t high, const JobProgress& progress)
{
    return InterpolateProgress(low, high, progress.done_bytes, progress.total_bytes);
}

} // namespace

uint32_t InterpolateProgress(uint32_t low, uint32_t high, uint64_t done, uint64_t total)
{
    if (total == 0 || high <= low)
        return std::min(low, high);
    if (done >= total)
        return high;

    // The sizes come from a server's list, so the product can overflow.
    const uint32_t range = high - low;
    const bool fits = done <= std::numeric_limits<uint64_t>::max() / range;
    return low + static_cast<uint32_t>(fits ? range * done / total : done / (total / range));
}

uint32_t GetInstallProgressPermille(const JobProgress& progress, InstallScale scale, uint32_t cap)
{
    if (scale == InstallScale::WholeRange)
        return Interpolate(0, cap, progress);

    switch (progress.stage)
    {
    case Stage::Downloading:
    case Stage::Verifying:
        return std::min(cap, Interpolate(0, kInstallDownloadEnd, progress));
    case Stage::Installing:
        return Interpolate(kInstallDownloadEnd, cap, progress);
    case Stage::InstallFinished:
        return cap;
    default:
        return 0;
    }
}

uint32_t GetPatchProgressPermille(const JobProgress& progress)
{
    const PatchScale scale = progress.retrying ? kRetryScale : kFirstAttemptScale;
    switch (progress.stage)
    {
    case Stage::CheckingFiles:
        return Interpolate(0, scale.check_end, progress);
    case Stage::Downloading:
    case Stage::Verifying:
        return Interpolate(scale.check_end, scale.download_end, progress);
    case Stage::Applying:
        return Interpolate(scale.download_end, kFullPermille, progress);
    case Stage::PatchFinished:
        return kFullPermille;
    default:
        return 0;
    }
}

} // namespace qel

#pragma once

#include "foundation/base/stage.h"

#include <cstdint>

namespace qel {

/// What a poller sees of the running job.
struct JobProgress
{
    Stage stage = Stage::None;

    /// The work of the current stage, and the part of it that is done.
    uint64_t total_bytes = 0;
    uint64_t done_bytes = 0;

    /// A patch is past its first attempt, and so won't check the local files again.
    bool retrying = false;
};

constexpr uint32_t kFullPermille = 1000;
constexpr uint32_t kPermillePerPercent = 10;

/// Where an install's bar stops while more work is to follow the job.
constexpr uint32_t kAlmostFullPermille = 990;

enum class InstallScale
{
    /// Downloading fills the first 70 % of the bar and installing the rest.
    ByStage,

    /// The counters fill the whole bar, whatever the stage.
    WholeRange,
};

/// The point `done / total` of the way from `low` to `high`, at most `high`. The lesser of the two when `total` is 0.
uint32_t InterpolateProgress(uint32_t low, uint32_t high, uint64_t done, uint64_t total);

/// 0 to `cap`.
uint32_t GetInstallProgressPermille(const JobProgress& progress, InstallScale scale, uint32_t cap = kFullPermille);

/// 0 to 1000: checking, downloading and applying, or the last two alone on a later attempt.
uint32_t GetPatchProgressPermille(const JobProgress& progress);

} // namespace qel

#pragma once

#include "games/job_params.h"

namespace qel {

/// The engine's one job, held by whoever runs it. Move-only; the engine is free again once the lease is released or
/// gone, whatever way its holder ends. An empty lease, as a refused take gives, holds nothing and frees nothing.
class [[nodiscard]] JobLease
{
public:
    JobLease() = default;
    JobLease(JobLease&& other) noexcept;
    JobLease& operator=(JobLease&& other) noexcept;
    JobLease(const JobLease&) = delete;
    JobLease& operator=(const JobLease&) = delete;
    ~JobLease();

    /// Takes the engine for a job of `kind`, with a fresh job state. Empty while another job has it.
    static JobLease Take(JobKind kind);

    explicit operator bool() const { return kind_ != JobKind::None; }
    JobKind Kind() const { return kind_; }

    /// Gives the engine back now rather than at the end of the lease.
    void Release();

private:
    explicit JobLease(JobKind kind) : kind_(kind) {}

    JobKind kind_ = JobKind::None;
};

} // namespace qel

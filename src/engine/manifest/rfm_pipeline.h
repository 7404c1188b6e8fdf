#pragma once

#include "engine/manifest/rfm_file_writer.h"
#include "engine/manifest/rfm_work_queue.h"
#include "games/name_gate.h"

#include <atomic>

namespace qel {

/// One pass over a game's files, in four stages that overlap: compare; download, with inflating and checking, on a few
/// threads; apply, which writes; and commit.
/// However it ends, the stored manifest then lists what was written, so the next pass takes up from there.
class RFMPipeline
{
public:
    enum class Deltas
    {
        Use,
        Ignore,
    };

    /// `pair` must outlive the pipeline, and be left alone while it runs.
    RFMPipeline(RFMManifestPair& pair, std::wstring url, std::wstring folder, Deltas deltas);

    /// Compares while it downloads. True when all files are in place.
    bool RunInstall();

    /// Compares first, and saves the stored manifest in the folder before it changes a file.
    /// True when all files are in place, but for those with a rejected delta.
    bool RunPatch(uint32_t game_code);

    bool HasRejectedDeltas() const { return rejected_delta_; }

private:
    using Stages = std::initializer_list<void (RFMPipeline::*)()>;

    bool RunOnThreads(Stages stages);
    bool ShouldContinue() const;

    void CompareStage();
    void CompareFile(const RFMFile& target);
    std::optional<RFMFile> GetRecord(const RFMFile& target);
    void QueueFile(const RFMFileRoute& route, RFMFile written);

    void DownloadStage();
    void FetchObjects();
    bool FetchObject(RFMWorkItem& item, RFMObjectInflater& inflater, Bytes& small_room);
    bool Download(RFMWorkItem& item, Bytes& packed);

    void ApplyStage();
    bool Apply(RFMWorkItem& item, RFMFileWriter& writer);

    void CommitStage();

    RFMManifestPair& pair_;
    const std::wstring url_;
    const std::wstring folder_;
    NameGate gate_; // the comparing stage's
    const Deltas deltas_;

    /// Guards the stored manifest. The current one is only read.
    Mutex manifest_lock_;

    RFMWorkQueue download_queue_;
    RFMWorkQueue apply_queue_{RFMWorkQueue::Order::ByPlace};
    RFMWorkQueue commit_queue_;
    RFMBufferPool buffers_;
    std::atomic<bool> failed_ = false;

    // Each is written by one stage, and read once that has ended.
    size_t pending_files_ = 0;
    uint64_t pending_bytes_ = 0;
    bool rejected_delta_ = false;
};

} // namespace qel

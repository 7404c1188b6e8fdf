#include "engine/manifest/rfm_pipeline.h"

#include "engine/job/job_state.h"
#include "engine/lists/file_list.h"
#include "foundation/base/thread.h"
#include "foundation/files/file_system.h"
#include "foundation/net/remote_file.h"
#include "foundation/text/path.h"

#include <array>
#include <deque>

namespace qel {
namespace {

using Kind = RFMWorkItem::Kind;

/// Deflate adds little to data that it can't shrink: an eighth at the very worst.
constexpr size_t kMaxPackedObjectSize = kObjectSize + kObjectSize / 8 + kKiB;

/// Inflating and checking an object take several times as long as fetching it from a fast server, and as writing it.
constexpr size_t kFetchingThreads = 4;

/// Smaller files have their objects copied out of a buffer of the thread's own, or only a few of them would fit the
/// queue. Larger ones keep the buffer that they were inflated into, to the disk and back.
constexpr uint64_t kSmallFileSize = kMiB;

std::wstring ObjectName(const RFMWorkItem& item)
{
    const RFMFile& source = *item.route.source;
    const std::wstring ending = item.route.IsDelta() ? L'.' + source.hash + kDeltaSuffix : kWholeSuffix;
    return Format(L"%s.%u.%s%s", source.key, item.index, item.ObjectHash(), ending);
}

} // namespace

RFMPipeline::RFMPipeline(RFMManifestPair& pair, std::wstring url, std::wstring folder, Deltas deltas)
    : pair_(pair), url_(std::move(url)), folder_(std::move(folder)), gate_(folder_, Job().GameCode()), deltas_(deltas)
{
}

bool RFMPipeline::RunInstall()
{
    Job().SetStageAndReset(Stage::Installing, pair_.current.body.files.TotalSize());
    Job().SetDoneBytes(pair_.stored.body.files.TotalSize());
    return RunOnThreads(
        {&RFMPipeline::CommitStage, &RFMPipeline::ApplyStage, &RFMPipeline::DownloadStage, &RFMPipeline::CompareStage});
}

bool RFMPipeline::RunPatch(uint32_t game_code)
{
    CompareStage();
    if (!ShouldContinue())
        return false;

    // Every file that is about to change is now on record as unfinished. With that on disk, even a run that is killed
    // leaves no record that vouches for content which is gone.
    const bool changes_files = pending_files_ != 0 || !ListRemovedFiles(pair_).empty();
    if (changes_files && !pair_.stored.Save(game_code, folder_))
        return Job().Fail(ErrorResult::WriteFile, GetLastError());

    Job().SetStageAndReset(Stage::Applying, pending_bytes_);
    return RunOnThreads({&RFMPipeline::CommitStage, &RFMPipeline::ApplyStage, &RFMPipeline::DownloadStage});
}

bool RFMPipeline::RunOnThreads(Stages stages)
{
    std::deque<Thread> threads;
    for (const auto stage : stages)
    {
        if (threads.emplace_back().Start([this, stage] { (this->*stage)(); }))
            continue;

        Job().Fail(ErrorResult::StartProgram, GetLastError());
        failed_ = true;
        for (RFMWorkQueue* queue : {&download_queue_, &apply_queue_, &commit_queue_})
            queue->Close();
        break;
    }

    for (Thread& thread : threads)
        thread.Join();
    return ShouldContinue();
}

bool RFMPipeline::ShouldContinue() const
{
    return !failed_ && Job().ShouldContinue();
}

void RFMPipeline::CompareStage()
{
    for (const RFMFile& target : pair_.current.body.files)
    {
        if (!ShouldContinue())
            break;
        CompareFile(target);
    }
    download_queue_.Close();
}

void RFMPipeline::CompareFile(const RFMFile& target)
{
    const Verdict<GatePath> admitted = gate_.Admit(target.name);
    if (!admitted)
    {
        Job().Log(L"%s", admitted.Refusal().Describe(L"The manifest"));
        Job().Fail(ErrorResult::BadList);
        failed_ = true;
        return;
    }
    const RFMFileRoute whole{admitted->Path(), &target, &target};
    const std::optional<RFMFile> recorded = GetRecord(target);
    if (recorded && IsUpToDate(*recorded, target, whole.path))
        return;

    const RFMFile* delta = deltas_ == Deltas::Use ? pair_.current.delta_body.files.Find(target.name) : nullptr;
    const RFMFileRoute best = delta && FileExists(whole.path) ? RFMFileRoute{whole.path, &target, delta} : whole;

    if (recorded && !recorded->IsFinished())
    {
        for (const RFMFileRoute& route : {best, whole})
        {
            if (!pair_.stored.reset_partial_files && CanResume(*recorded, route))
                return QueueFile(route, *recorded);
        }

        // A cancel says nothing against what was written.
        if (Job().IsCancelled())
            return;
        RemoveTemporaryFiles(whole.path);
    }

    // An install starts with all that is on record counted as done.
    if (recorded)
        Job().SubtractDoneBytes(recorded->size);
    QueueFile(best, {target.key, target.name});
}

std::optional<RFMFile> RFMPipeline::GetRecord(const RFMFile& target)
{
    const std::scoped_lock held(manifest_lock_);
    const RFMFile* recorded = pair_.stored.body.files.Find(target.name);
    return recorded ? std::optional(*recorded) : std::nullopt;
}

/// `written` is what the temporary file holds already, and becomes the file's record.
void RFMPipeline::QueueFile(const RFMFileRoute& route, RFMFile written)
{
    const size_t first_missing = written.objects.size();
    const uint64_t kept_size = written.size;
    {
        const std::scoped_lock held(manifest_lock_);
        pair_.stored.body.files.Put(std::move(written));
    }

    ++pending_files_;
    pending_bytes_ += route.target->size - (route.IsDelta() ? 0 : std::min(kept_size, route.target->size));

    download_queue_.Push({.kind = Kind::StartFile, .route = route, .size = kept_size});
    for (size_t index = first_missing; index < route.source->objects.size(); ++index)
        download_queue_.Push({.kind = Kind::Object, .route = route, .index = index});
    download_queue_.Push({.kind = Kind::EndFile, .route = route});
}

void RFMPipeline::DownloadStage()
{
    // A helper that can't start leaves its share to the others.
    std::array<Thread, kFetchingThreads - 1> helpers;
    for (Thread& helper : helpers)
        static_cast<void>(helper.Start([this] { FetchObjects(); }));
    FetchObjects();

    for (Thread& helper : helpers)
        helper.Join();
    download_queue_.Abandon();
    apply_queue_.Close();
}

/// Every item that it takes goes on, fetched or not, so that the apply stage never waits for one that isn't coming.
void RFMPipeline::FetchObjects()
{
    RFMObjectInflater inflater;
    Bytes small_room;
    while (ShouldContinue())
    {
        std::optional<RFMWorkItem> item = download_queue_.Pop();
        if (!item)
            break;
        if (item->kind == Kind::Object && !FetchObject(*item, inflater, small_room))
            failed_ = true;
        if (!apply_queue_.Push(std::move(*item)))
            break;
    }
}

bool RFMPipeline::FetchObject(RFMWorkItem& item, RFMObjectInflater& inflater, Bytes& small_room)
{
    Bytes packed;
    if (!Download(item, packed))
        return false;

    const bool small = item.route.source->size < kSmallFileSize;
    Bytes room = small ? Bytes() : buffers_.Take();
    const std::optional<ByteView> content = inflater.Inflate(packed, item.ObjectHash(), small ? small_room : room);
    buffers_.Return(std::move(packed));
    if (!content)
    {
        Job().Log(L"%s Extract Failed", item.route.source->key);
        return false;
    }

    item.size = content->size();
    item.verified = true;
    if (small)
    {
        item.data.assign(content->begin(), content->end());
    }
    else
    {
        room.resize(content->size());
        item.data = std::move(room);
    }
    return true;
}

bool RFMPipeline::Download(RFMWorkItem& item, Bytes& packed)
{
    // Room for any object, so that the buffer never has to grow when it comes round again.
    Bytes buffer = buffers_.Take();
    if (item.route.source->size >= kSmallFileSize)
        buffer.reserve(kMaxPackedObjectSize);

    const std::wstring url = LocationUrl(url_, ObjectName(item));
    Result<HttpAnswer> answer = HttpGetBytesEx(url, Job().Transfer(), kMaxPackedObjectSize, std::move(buffer));
    if (answer && answer->status == http_status::kOk && !answer->body.empty())
    {
        packed = std::move(answer->body);
        return true;
    }

    // The first failure is the one to report.
    Job().Log(L"%s download fail", item.route.source->key);
    return !failed_ && Job().Fail(ErrorResult::Download);
}

void RFMPipeline::ApplyStage()
{
    RFMFileWriter writer;
    while (std::optional<RFMWorkItem> item = apply_queue_.Pop())
    {
        if (!ShouldContinue())
            break;
        if (!Apply(*item, writer))
            failed_ = true;
    }
    apply_queue_.Abandon();
    commit_queue_.Close();
}

bool RFMPipeline::Apply(RFMWorkItem& item, RFMFileWriter& writer)
{
    if (item.kind == Kind::StartFile)
        return writer.Start(item.route, item.size);

    if (item.kind == Kind::Object)
    {
        // One that wasn't fetched has failed the job already.
        if (!item.verified)
            return false;

        const bool written = writer.Write(item.data, item.ObjectHash());
        buffers_.Return(std::move(item.data));
        if (!written)
        {
            Job().Log(L"%s Extract Failed", item.route.source->key);
            return false;
        }

        if (!item.route.IsDelta())
            Job().AddDoneBytes(item.size);
        return commit_queue_.Push(std::move(item));
    }

    const RFMFileWriter::Written written = writer.Finish(item.route);
    if (written == RFMFileWriter::Written::InPlace)
        commit_queue_.Push(std::move(item));
    rejected_delta_ |= written == RFMFileWriter::Written::DeltaRejected;
    return written != RFMFileWriter::Written::Failed;
}

/// Neither a failure nor a cancel stops it: what was written must get on record.
void RFMPipeline::CommitStage()
{
    RFMFileTable& records = pair_.stored.body.files;
    while (const std::optional<RFMWorkItem> item = commit_queue_.Pop())
    {
        const RFMFile& target = *item->route.target;
        const std::scoped_lock held(manifest_lock_);
        if (item->kind == Kind::EndFile)
            records.Put(target);
        else if (RFMFile* record = records.Find(target.name))
            record->AddObject(item->ObjectHash(), item->size);
    }
}

} // namespace qel

#include "engine/lists/old_file_reader.h"

#include "foundation/base/event.h"
#include "foundation/base/thread.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace qel {
namespace {

// A read costs about as much as copying this many bytes more, so pieces that lie closer are read together.
constexpr uint64_t kLargestGap = 16 * kKiB;
constexpr size_t kLargestSpan = kMiB;
constexpr size_t kMostHelpers = 3;
// Each helper takes this many pieces at the least: a handful isn't worth handing over.
constexpr size_t kPiecesForAHelper = 512;

} // namespace

/// Neighbouring pieces that one read brings in.
struct OldFileReader::Span
{
    uint64_t offset;
    size_t length;
    std::span<const CopyPiece> pieces;
};

/// One handle of the old file, with a position of its own.
class OldFileReader::Reader
{
public:
    explicit Reader(File& file) : file_(file) {}

    /// Reads the spans into their places; remembers the first place that failed.
    void Read(std::span<const Span> spans, std::span<uint8_t> batch)
    {
        for (const Span& span : spans)
        {
            if (!ReadSpan(span, batch))
                failed_at_ = std::min(failed_at_, std::ranges::min(span.pieces, {}, &CopyPiece::place).place);
        }
    }

    size_t TakeFailure() { return std::exchange(failed_at_, SIZE_MAX); }

private:
    bool ReadSpan(const Span& span, std::span<uint8_t> batch)
    {
        if (!file_.Seek(span.offset))
            return false;
        if (span.pieces.size() == 1)
            return file_.ReadExactly(batch.subspan(span.pieces.front().place, span.length));

        buffer_.resize(kLargestSpan);
        const std::span<uint8_t> bytes(buffer_.data(), span.length);
        if (!file_.ReadExactly(bytes))
            return false;
        for (const CopyPiece& piece : span.pieces)
            std::memcpy(&batch[piece.place], &bytes[piece.offset - span.offset], piece.length);
        return true;
    }

    File& file_;
    Bytes buffer_;
    size_t failed_at_ = SIZE_MAX;
};

/// A reader on a thread of its own, which takes its share of each batch when told.
class OldFileReader::Helper
{
public:
    explicit Helper(File file) : file_(std::move(file)), reader_(file_) {}
    ~Helper()
    {
        stopping_ = true;
        go_.Set();
        thread_.Join();
    }

    bool Start()
    {
        return thread_.Start([this] { Serve(); });
    }

    void Begin(std::span<const Span> spans, std::span<uint8_t> batch)
    {
        spans_ = spans;
        batch_ = batch;
        go_.Set();
    }

    size_t Finish()
    {
        done_.Wait();
        return reader_.TakeFailure();
    }

private:
    void Serve()
    {
        while (go_.Wait() && !stopping_)
        {
            reader_.Read(spans_, batch_);
            done_.Set();
        }
    }

    File file_;
    Reader reader_;
    std::span<const Span> spans_;
    std::span<uint8_t> batch_;
    Event go_{Event::Kind::AutoReset};
    Event done_{Event::Kind::AutoReset};
    std::atomic<bool> stopping_ = false;
    Thread thread_;
};

std::vector<OldFileReader::Span> OldFileReader::GatherSpans(std::span<const CopyPiece> pieces)
{
    std::vector<Span> spans;
    for (size_t first = 0, end = 0; first < pieces.size(); first = end)
    {
        uint64_t span_end = pieces[first].offset + pieces[first].length;
        for (end = first + 1; end < pieces.size() && pieces[end].offset <= span_end + kLargestGap; ++end)
        {
            const uint64_t piece_end = std::max(span_end, pieces[end].offset + pieces[end].length);
            if (piece_end - pieces[first].offset > kLargestSpan)
                break;
            span_end = piece_end;
        }
        const auto length = static_cast<size_t>(span_end - pieces[first].offset);
        spans.push_back({pieces[first].offset, length, pieces.subspan(first, end - first)});
    }
    return spans;
}

/// `count` runs of spans with about the same work in each, counting each read as a gap's worth of bytes.
std::vector<std::span<const OldFileReader::Span>> OldFileReader::ShareOut(std::span<const Span> spans, size_t count)
{
    const auto cost = [](const Span& span) { return span.length + kLargestGap; };
    uint64_t total = 0;
    for (const Span& span : spans)
        total += cost(span);

    std::vector<std::span<const Span>> shares;
    uint64_t done = 0;
    size_t first = 0;
    for (size_t i = 0; i < spans.size() && shares.size() + 1 < count; ++i)
    {
        done += cost(spans[i]);
        if (done * count >= total * (shares.size() + 1))
        {
            shares.push_back(spans.subspan(first, i + 1 - first));
            first = i + 1;
        }
    }
    shares.push_back(spans.subspan(first));
    return shares;
}

OldFileReader::OldFileReader(File& file)
    : file_(file), file_size_(file.Size().value_or(0)), own_(std::make_unique<Reader>(file))
{
}

OldFileReader::~OldFileReader() = default;

size_t OldFileReader::Fill(std::vector<CopyPiece>& pieces, std::span<uint8_t> batch)
{
    std::ranges::sort(pieces, {}, &CopyPiece::offset);
    const std::vector<Span> spans = GatherSpans(pieces);

    // The caller reads a share too, rather than wait idle.
    const size_t helpers = std::min(pieces.size() / kPiecesForAHelper, kMostHelpers);
    StartHelpers(helpers);
    const std::vector<std::span<const Span>> shares = ShareOut(spans, std::min(helpers, helpers_.size()) + 1);
    for (size_t i = 1; i < shares.size(); ++i)
        helpers_[i - 1]->Begin(shares[i], batch);
    own_->Read(shares.front(), batch);

    size_t failed_at = std::min(own_->TakeFailure(), batch.size());
    for (size_t i = 1; i < shares.size(); ++i)
        failed_at = std::min(failed_at, helpers_[i - 1]->Finish());
    return failed_at;
}

void OldFileReader::StartHelpers(size_t wanted)
{
    while (helpers_.size() < wanted)
    {
        File own = file_.Reopen();
        auto helper = own ? std::make_unique<Helper>(std::move(own)) : nullptr;
        if (!helper || !helper->Start())
            return;
        helpers_.push_back(std::move(helper));
    }
}

} // namespace qel

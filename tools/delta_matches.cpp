// Finds the runs of bytes that a new version of a file shares with its old version, for the deltas of the release
// packer (tools/delta.py), which is too slow in Python for files of a hundred megabytes. A Linux program.
//
// usage: delta_matches OLD NEW
// Writes each run as three little-endian 64-bit numbers, in the order of the new file and without overlaps: its
// position in the new file, its offset in the old file, its length.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace {

using View = std::span<const uint8_t>;

// The old file is indexed by a checksum of every block of this size; the new file is looked up at every offset, so
// any run of twice this length or more is found, wherever it starts.
constexpr size_t kBlock = 16;
// A prime base for the rolling checksum, and the multiplier that spreads it over the table.
constexpr uint64_t kBase = 1'099'511'628'211;
constexpr uint64_t kSpread = 0x9E37'79B9'7F4A'7C15;
constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

struct Match
{
    uint64_t position;
    uint64_t offset;
    uint64_t length;
};

/// A file's bytes, mapped into memory for as long as it lives.
class MappedFile
{
public:
    explicit MappedFile(const char* path)
    {
        const int file = open(path, O_RDONLY | O_CLOEXEC);
        struct stat facts
        {
        };
        if (file < 0 || fstat(file, &facts) != 0)
            return;
        size_ = static_cast<size_t>(facts.st_size);
        void* bytes = size_ == 0 ? nullptr : mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
        close(file);
        good_ = size_ == 0 || bytes != MAP_FAILED;
        if (good_ && bytes != nullptr)
            bytes_ = static_cast<const uint8_t*>(bytes);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile()
    {
        if (bytes_ != nullptr)
            munmap(const_cast<uint8_t*>(bytes_), size_);
    }

    explicit operator bool() const { return good_; }
    View Bytes() const { return {bytes_, size_}; }

private:
    const uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
    bool good_ = false;
};

/// A checksum of the last `kBlock` bytes that it was given, updated in constant time for each byte.
class RollingSum
{
public:
    explicit RollingSum(View first)
    {
        for (size_t i = 0; i < kBlock; ++i)
        {
            sum_ = sum_ * kBase + first[i];
            if (i != 0)
                leaving_ *= kBase;
        }
    }

    void Roll(uint8_t out, uint8_t in) { sum_ = (sum_ - out * leaving_) * kBase + in; }
    uint64_t Value() const { return sum_; }

private:
    uint64_t sum_ = 0;
    uint64_t leaving_ = 1; // the weight of the byte that leaves next
};

/// For each checksum, the first block of the old file that has it.
class BlockIndex
{
public:
    explicit BlockIndex(View old) : shift_(64 - std::bit_width(std::bit_ceil(old.size() / kBlock + 1) - 1))
    {
        slots_.assign(size_t{1} << (64 - shift_), 0);
        const size_t blocks = old.size() / kBlock;
        const auto sum_of = [&](size_t block) { return RollingSum(old.subspan(block * kBlock)).Value(); };

        // The slots lie all over a table larger than the processor's caches: ask for each one well before it is used.
        std::array<size_t, kAhead> ahead{};
        for (size_t block = 0; block < blocks + kAhead; ++block)
        {
            size_t& slot = ahead[block % kAhead];
            if (block >= kAhead && slots_[slot] == 0)
                slots_[slot] = static_cast<uint32_t>(block - kAhead + 1);
            if (block < blocks)
            {
                slot = Slot(sum_of(block));
                __builtin_prefetch(&slots_[slot], 1);
            }
        }
    }

    /// An offset where the block may start; a checksum can be shared, so compare before trusting it.
    std::optional<uint64_t> Find(uint64_t sum) const
    {
        const uint32_t slot = slots_[Slot(sum)];
        return slot == 0 ? std::nullopt : std::optional<uint64_t>(uint64_t{slot - 1} * kBlock);
    }

private:
    static constexpr size_t kAhead = 16;

    size_t Slot(uint64_t sum) const { return static_cast<size_t>((sum * kSpread) >> shift_); }

    int shift_;
    std::vector<uint32_t> slots_; // block number + 1; 0 for none
};

/// How many bytes agree from the given places on, at most `most`.
size_t CommonAfter(const uint8_t* a, const uint8_t* b, size_t most)
{
    size_t length = 0;
    while (length + sizeof(uint64_t) <= most)
    {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a + length, sizeof(x));
        std::memcpy(&y, b + length, sizeof(y));
        if (x != y)
            return length + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
        length += sizeof(uint64_t);
    }
    while (length < most && a[length] == b[length])
        ++length;
    return length;
}

/// Finds the runs in order, trying at each offset where the old file's index points, and where the last run would
/// go on if bytes had only been replaced or inserted since. Each is extended both ways, and the longest is taken.
class Matcher
{
public:
    Matcher(View old, View current) : old_(old), new_(current), index_(old) {}

    std::vector<Match> Run()
    {
        std::vector<Match> matches;
        if (new_.size() < kBlock || old_.size() < kBlock)
            return matches;

        size_t position = 0;
        RollingSum sum(new_);
        while (true)
        {
            if (const Match match = Best(position, sum.Value()); match.length != 0)
            {
                matches.push_back(match);
                done_ = match.position + match.length;
                old_end_ = match.offset + match.length;
                position = done_;
                if (position + kBlock > new_.size())
                    break;
                sum = RollingSum(new_.subspan(position));
                continue;
            }
            if (position + kBlock >= new_.size())
                break;
            sum.Roll(new_[position], new_[position + kBlock]);
            ++position;
        }
        return matches;
    }

private:
    Match Best(size_t position, uint64_t sum) const
    {
        Match best{};
        const std::optional<uint64_t> candidates[] = {index_.Find(sum), old_end_ + (position - done_), old_end_};
        for (const std::optional<uint64_t>& offset : candidates)
        {
            if (offset && *offset + kBlock <= old_.size())
            {
                const Match match = Extend(position, *offset);
                if (match.length > best.length)
                    best = match;
            }
        }
        return best;
    }

    /// The run through the block at `position` and `offset`, or none when the blocks differ.
    Match Extend(size_t position, uint64_t offset) const
    {
        if (std::memcmp(&new_[position], &old_[offset], kBlock) != 0)
            return {};

        size_t before = 0;
        while (position - before > done_ && offset - before > 0 &&
               new_[position - before - 1] == old_[offset - before - 1])
            ++before;
        const size_t most = std::min<uint64_t>(new_.size() - position, old_.size() - offset);
        const size_t after = CommonAfter(&new_[position], &old_[offset], most);
        return {position - before, offset - before, before + after};
    }

    View old_;
    View new_;
    BlockIndex index_;
    size_t done_ = 0;      // the end of the last run in the new file
    uint64_t old_end_ = 0; // and in the old file
};

} // namespace

int main(int count, char** arguments)
{
    if (count != 3)
    {
        std::fputs("usage: delta_matches OLD NEW\n", stderr);
        return kExitUsage;
    }

    const MappedFile old(arguments[1]);
    const MappedFile current(arguments[2]);
    if (!old || !current)
    {
        std::perror("delta_matches");
        return kExitFailure;
    }

    const std::vector<Match> matches = Matcher(old.Bytes(), current.Bytes()).Run();
    static_assert(std::endian::native == std::endian::little, "runs are written as the machine holds them");
    const size_t written = std::fwrite(matches.data(), sizeof(Match), matches.size(), stdout);
    return written == matches.size() && std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

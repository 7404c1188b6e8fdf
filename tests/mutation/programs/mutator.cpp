#include "mutator.h"

#include <algorithm>
#include <random>

namespace qel::test {

namespace {

using namespace std::string_view_literals;

/// Numbers at which some width or sign runs out.
constexpr uint64_t kEdges[] = {
    0,        1,          INT8_MAX,  UINT8_MAX,  INT16_MAX, UINT16_MAX,
    0xFFFFFF, 0x3FFFFFFF, INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX,
};

/// What means something to one of the text formats.
constexpr std::string_view kWords[] = {
    "\0"sv,
    "\r\n",
    " ",
    "\"",
    "'",
    ",",
    ":",
    ";",
    "-",
    ".",
    "..\\",
    "/",
    "\\",
    "%",
    "%s",
    "=",
    "[",
    "]",
    "{",
    "}",
    "null",
    "1e999",
    "-0.5",
    "<",
    ">",
    "</",
    "/>",
    "<!--",
    "<?",
    "&",
    "&#",
    "&#x",
    "\\u0000",
    "\\ud800",
    "&#xD800;",
    "\xEF\xBB\xBF",
    "\xFF\xFE",
    "\xED\x95\x9C",
    "99999999999999999999999999",
};

class Mutation
{
public:
    Mutation(std::span<const Bytes> samples, std::seed_seq& seed) : samples_(samples), random_(seed) {}

    Bytes Run()
    {
        static constexpr void (Mutation::*kChanges[])() = {
            &Mutation::FlipBit,          &Mutation::SetByte,    &Mutation::SetBinaryNumber,
            &Mutation::SetDecimalNumber, &Mutation::InsertWord, &Mutation::Erase,
            &Mutation::Splice,           &Mutation::Repeat,     &Mutation::Truncate,
        };
        constexpr size_t kMostChangesLog2 = 3;

        bytes_ = Pick(samples_);
        for (size_t left = Skewed(kMostChangesLog2); left > 0 && !bytes_.empty(); --left)
        {
            (this->*Pick(kChanges))();
            bytes_.resize(std::min(bytes_.size(), kMaxInputSize));
        }
        return std::move(bytes_);
    }

private:
    size_t Below(size_t limit) { return static_cast<size_t>(random_() % limit); }

    /// From 1 to 2 to the power of `most_log2`, and mostly small.
    size_t Skewed(size_t most_log2) { return 1 + Below(size_t{1} << Below(most_log2 + 1)); }

    template <std::ranges::random_access_range Choices>
    const std::ranges::range_value_t<Choices>& Pick(const Choices& choices)
    {
        return choices[Below(std::size(choices))];
    }

    /// An edge or a neighbour of one.
    uint64_t PickNumber()
    {
        const uint64_t edge = Pick(kEdges);
        return edge - 1 + Below(3);
    }

    /// At least one byte, unless `source` is empty.
    ByteView PickRun(ByteView source)
    {
        constexpr size_t kLongestLog2 = 8;
        const ByteView rest = source.subspan(source.empty() ? 0 : Below(source.size()));
        return rest.first(std::min(rest.size(), Skewed(kLongestLog2)));
    }

    /// Favours the start, or a large sample's header would hardly ever be hit.
    Bytes::iterator PickPlace()
    {
        constexpr size_t kHeaderSize = 160;
        return bytes_.begin() + Below(Below(3) ? bytes_.size() : std::min(bytes_.size(), kHeaderSize));
    }

    Bytes::iterator PlaceOf(ByteView run) { return bytes_.begin() + (run.data() - bytes_.data()); }
    void Insert(Bytes::iterator place, ByteView run) { bytes_.insert(place, run.begin(), run.end()); }

    void FlipBit() { *PickPlace() ^= 1 << Below(CHAR_BIT); }
    void SetByte() { *PickPlace() = static_cast<uint8_t>(random_()); }
    void Truncate() { bytes_.erase(PickPlace(), bytes_.end()); }

    void SetBinaryNumber()
    {
        constexpr size_t kWidths[] = {1, 2, 4, 8};
        const auto place = PickPlace();
        Bytes field;
        AppendLittleEndian(field, PickNumber());
        field.resize(std::min<size_t>(Pick(kWidths), bytes_.end() - place));
        if (Below(2))
            std::ranges::reverse(field);
        std::ranges::copy(field, place);
    }

    void SetDecimalNumber()
    {
        const auto is_digit = [](uint8_t byte) { return byte >= '0' && byte <= '9'; };
        const auto start = std::find_if(PickPlace(), bytes_.end(), is_digit);
        const std::string digits = std::to_string(PickNumber());
        const std::string text = Below(2) ? digits : '-' + digits;
        Insert(bytes_.erase(start, std::find_if_not(start, bytes_.end(), is_digit)), AsBytes(text));
    }

    void InsertWord()
    {
        const std::string_view word = Pick(kWords);
        Insert(PickPlace(), AsBytes(word));
    }

    void Erase()
    {
        const ByteView run = PickRun(bytes_);
        bytes_.erase(PlaceOf(run), PlaceOf(run) + run.size());
    }

    void Splice()
    {
        const ByteView run = PickRun(Pick(samples_));
        Insert(PickPlace(), run);
    }

    /// Makes long names, long lists and deep nests.
    void Repeat()
    {
        constexpr size_t kMostCopiesLog2 = 15;
        const ByteView run = PickRun(bytes_);
        Bytes copies;
        for (size_t left = Skewed(kMostCopiesLog2); left > 0 && copies.size() < kMaxInputSize; --left)
            Append(copies, run);
        Insert(PlaceOf(run), copies);
    }

    const std::span<const Bytes> samples_;
    std::mt19937_64 random_;
    Bytes bytes_;
};

} // namespace

Bytes Mutate(std::span<const Bytes> samples, uint32_t seed, uint32_t number)
{
    std::seed_seq sequence{seed, number};
    return Mutation(samples, sequence).Run();
}

} // namespace qel::test

#include "foundation/codec/checksum.h"

#include "foundation/base/win32.h"

#include <tmmintrin.h>
#include <zlib.h>

#include <algorithm>

namespace qel {
namespace {

constexpr size_t kVectorSize = sizeof(__m128i);
constexpr uint32_t kAdlerModulus = 65521;

/// The most bytes that can be summed before a 32-bit sum has to be reduced.
constexpr size_t kLongestStretch = 5552;
static_assert(kLongestStretch % kVectorSize == 0);

[[gnu::target("ssse3"), gnu::always_inline]] inline uint32_t SumOfLanes(__m128i lanes)
{
    lanes = _mm_hadd_epi32(lanes, lanes);
    return _mm_cvtsi128_si32(_mm_hadd_epi32(lanes, lanes));
}

/// Adler-32 of a whole number of vectors, several times as fast as zlib's: every byte of a game passes through here.
/// Its low half sums the bytes, and its high half sums what the low half was after each byte. So a vector adds to the
/// high half 16 times the low half before it, and its own bytes weighted from 16 down to 1.
[[gnu::target("ssse3"), gnu::force_align_arg_pointer]] uint32_t Adler32OfVectors(ByteView bytes, uint32_t running)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i weights = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);

    uint32_t low = LOWORD(running);
    uint32_t high = HIWORD(running);
    while (!bytes.empty())
    {
        const size_t stretch = std::min(bytes.size(), kLongestStretch);
        __m128i lows = _mm_cvtsi32_si128(static_cast<int>(low));
        __m128i earlier_lows = zero;
        __m128i weighted = zero;
        for (size_t i = 0; i < stretch; i += kVectorSize)
        {
            const __m128i vector = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&bytes[i]));
            earlier_lows = _mm_add_epi32(earlier_lows, lows);
            lows = _mm_add_epi32(lows, _mm_sad_epu8(vector, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_maddubs_epi16(vector, weights), ones));
        }

        high = (high + kVectorSize * SumOfLanes(earlier_lows) + SumOfLanes(weighted)) % kAdlerModulus;
        low = SumOfLanes(lows) % kAdlerModulus;
        bytes = bytes.subspan(stretch);
    }
    return MAKELONG(low, high);
}

} // namespace

// Given a null pointer, as an empty view may hold, zlib answers with its own start value and forgets the running one.

uint32_t Adler32(ByteView bytes, uint32_t running)
{
    if (__builtin_cpu_supports("ssse3"))
    {
        const size_t whole_vectors = bytes.size() - bytes.size() % kVectorSize;
        running = Adler32OfVectors(bytes.first(whole_vectors), running);
        bytes = bytes.subspan(whole_vectors);
    }
    return bytes.empty() ? running : adler32_z(running, bytes.data(), bytes.size());
}

uint32_t Crc32(ByteView bytes, uint32_t running)
{
    return bytes.empty() ? running : crc32_z(running, bytes.data(), bytes.size());
}

} // namespace qel

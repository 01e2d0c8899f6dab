// The fast greedy packer with 32-byte vectors (AVX2): two compares test 64
// candidates. Built with that instruction set; run only where it exists.
#include "codec/lz_fast.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(GM_CODEC_PLAIN_ONLY)
#include <immintrin.h>

#include "codec/lz_fast_search.h"

namespace lz_detail {
namespace {

struct avx2_ops {
    static constexpr int width = 64;
    static constexpr int walk = 16;
    using byte_row = __m256i;
    static byte_row row(uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static uint64_t equal(const uint8_t* at, byte_row r)
    {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
        // The mask comes back as a signed int, negative when byte 31 matches; the unsigned cast
        // keeps widening to 64 bits from filling the upper half with ones.
        uint32_t lo = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, r)));
        uint32_t hi = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(y, r)));
        // Bit i stands for at[i]: a match at at[33] is bit 1 of hi and so bit 33 here.
        return uint64_t(hi) << 32 | lo;
    }
    static uint64_t filter(uint64_t m, const uint8_t* at, byte_row r) { return m & equal(at, r); }
    // Reads 64 bytes from both places whatever limit is, so both need that much readable memory;
    // limit must be below 64 for the shift.
    static int common(const uint8_t* a, const uint8_t* b, int limit)
    {
        const __m256i* x = reinterpret_cast<const __m256i*>(a);
        const __m256i* y = reinterpret_cast<const __m256i*>(b);
        uint32_t lo = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(x), _mm256_loadu_si256(y))));
        uint32_t hi = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(x + 1), _mm256_loadu_si256(y + 1))));
        // The lowest set bit is the first difference or limit, whichever comes first: with 10
        // bytes alike and limit 5, bits 10 and 5 give 5.
        return fast_ctz(~(uint64_t(hi) << 32 | lo) | uint64_t(1) << limit);
    }
};

}  // namespace

int32_t fast_pack_avx2(const fast_job& job) { return fast_pack<avx2_ops>(job); }

}  // namespace lz_detail
#endif

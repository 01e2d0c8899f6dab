// The fast greedy packer with 16-byte vectors (SSE2, which every x86-64
// processor has): four compares test 64 candidates.
#include "codec/lz_fast.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(GM_CODEC_PLAIN_ONLY)
#include <emmintrin.h>

#include "codec/lz_fast_search.h"

namespace lz_detail {
namespace {

struct sse2_ops {
    static constexpr int width = 64;
    static constexpr int walk = 16;
    using byte_row = __m128i;
    static byte_row row(uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
    // r may be one repeated byte, as filter passes, or 16 bytes of another place, as same16
    // passes; the 64-bit result lets callers shift it by up to 48.
    static uint64_t equal16(const uint8_t* a, __m128i r)
    {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, r)));
    }
    static uint64_t filter(uint64_t m, const uint8_t* at, byte_row r)
    {
        return m & (equal16(at, r) | equal16(at + 16, r) << 16 | equal16(at + 32, r) << 32 |
                    equal16(at + 48, r) << 48);
    }
    static uint64_t same16(const uint8_t* a, const uint8_t* b)
    {
        return equal16(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
    }
    static int common(const uint8_t* a, const uint8_t* b, int limit)
    {
        uint64_t same = same16(a, b);
        // A difference among the first 16 bytes, or a limit below 16, settles the answer without
        // the other loads: 16 alike with limit 12 gives 12.
        if (same != 0xFFFF || limit < 16)
            return fast_ctz(~same | uint64_t(1) << limit);
        // Here bits 0 to 15 are all set, and the next three masks extend them: 20 bytes alike with
        // limit 63 leave bit 20 as the first clear one, giving 20.
        same |= same16(a + 16, b + 16) << 16 | same16(a + 32, b + 32) << 32 | same16(a + 48, b + 48) << 48;
        return fast_ctz(~same | uint64_t(1) << limit);
    }
};

}  // namespace

int32_t fast_pack_sse2(const fast_job& job) { return fast_pack<sse2_ops>(job); }

}  // namespace lz_detail
#endif

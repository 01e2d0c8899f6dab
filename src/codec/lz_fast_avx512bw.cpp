// The fast greedy packer with 64-byte vectors (AVX-512BW): one compare tests
// 64 candidates. Built with that instruction set; run only where it exists.
#include "codec/lz_fast.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(GM_CODEC_PLAIN_ONLY)
#include <immintrin.h>

#include "codec/lz_fast_search.h"

namespace lz_detail {
namespace {

struct avx512bw_ops {
    static constexpr int width = 64;
    static constexpr int walk = 16;
    using byte_row = __m512i;
    static byte_row row(uint8_t b) { return _mm512_set1_epi8(static_cast<char>(b)); }
    // The masks meet in a general register: as masked compares, each row
    // would wait for the one before it (measured about 7 % slower).
    static uint64_t filter(uint64_t m, const uint8_t* at, byte_row r)
    {
        uint64_t e = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), r));
        __asm__("" : "+r"(e));  // keeps the compiler from folding the AND into the compare
        return m & e;
    }
    static int common(const uint8_t* a, const uint8_t* b, int limit)
    {
        uint64_t differ = _mm512_cmpneq_epi8_mask(_mm512_loadu_si512(a), _mm512_loadu_si512(b));
        return fast_ctz(differ | uint64_t(1) << limit);
    }
};

}  // namespace

int32_t fast_pack_avx512bw(const fast_job& job) { return fast_pack<avx512bw_ops>(job); }

}  // namespace lz_detail
#endif

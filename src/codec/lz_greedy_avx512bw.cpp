// The fast greedy packer with 64-byte vectors (AVX-512BW): one compare tests
// 64 candidates. Built with that instruction set; run only where it exists.
#include "codec/lz_greedy_paths.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "codec/lz_greedy_kernel.h"

namespace lz_detail {
namespace {

struct avx512bw_ops {
    static constexpr int width = 64;
    static constexpr int walk = 16;
    using byte_row = __m512i;
    static byte_row row(uint8_t b) { return _mm512_set1_epi8(static_cast<char>(b)); }
    static uint64_t filter(uint64_t m, const uint8_t* at, byte_row r)
    {
        return _mm512_mask_cmpeq_epi8_mask(m, _mm512_loadu_si512(at), r);
    }
    static int common(const uint8_t* a, const uint8_t* b, int limit)
    {
        uint64_t differ = _mm512_cmpneq_epi8_mask(_mm512_loadu_si512(a), _mm512_loadu_si512(b));
        return kernel_ctz(differ | uint64_t(1) << limit);
    }
};

}  // namespace

int32_t greedy_pack_avx512bw(const greedy_job& job) { return kernel_pack<avx512bw_ops>(job); }

}  // namespace lz_detail
#endif

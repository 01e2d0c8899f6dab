// The default greedy packer: the same choices as the exhaustive scan, found
// by the search of lz_greedy_kernel.h at the widest vector width the
// processor runs. GMTOOL_SIMD=avx512bw|avx2|sse2|plain in the environment
// asks for a narrower one (or the same); an encoder's fast_path forces one.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "codec/lz.h"
#include "codec/lz_greedy_kernel.h"
#include "codec/lz_greedy_paths.h"
#include "codec/lz_encoders.h"

namespace lz_detail {

namespace {

// Eight candidates per 64-bit word: a byte equal to the row's becomes a zero
// byte, and the words' zero bytes gather into eight mask bits. Such a scan
// costs more than walking a whole chain, so the plain version scans only
// where the chains are no help: runs and stretches that repeat.
struct plain_ops {
    static constexpr int width = 64;
    static constexpr int walk = 1024;
    using byte_row = uint64_t;
    static byte_row row(uint8_t b) { return 0x0101010101010101ull * b; }
    static uint64_t load(const uint8_t* at)
    {
        uint64_t v;
        std::memcpy(&v, at, 8);
        return v;
    }
    // Bit i set where byte i (in memory order) of the word at `at` equals the row's.
    static uint64_t equal8(const uint8_t* at, byte_row r)
    {
        const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        uint64_t x = load(at) ^ r;
        uint64_t zero = ~(((x & low7) + low7) | x | low7);  // bit 7 of each zero byte
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        zero = __builtin_bswap64(zero);
#endif
        return (zero >> 7) * 0x0102040810204080ull >> 56;
    }
    static uint64_t filter(uint64_t m, const uint8_t* at, byte_row r)
    {
        uint64_t e = 0;
        for (int k = 0; k < 8; ++k)
            e |= equal8(at + 8 * k, r) << (8 * k);
        return m & e;
    }
    static int common(const uint8_t* a, const uint8_t* b, int limit)
    {
        int i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; i < limit; i += 8) {
            uint64_t x = load(a + i) ^ load(b + i);
            if (x != 0) {
                i += kernel_ctz(x) >> 3;
                break;
            }
        }
        return i < limit ? i : limit;
#else
        while (i < limit && a[i] == b[i])
            ++i;
        return i;
#endif
    }
};

// GM_CODEC_PLAIN_ONLY builds the plain version alone on x86 too, as other
// processors get it (the portable test build uses it).
#if (defined(__x86_64__) || defined(__i386__)) && !defined(GM_CODEC_PLAIN_ONLY)
#define GM_X86_PATHS 1
#else
#define GM_X86_PATHS 0
#endif

// What GMTOOL_SIMD asks for, or greedy_best when it is unset or unknown.
greedy_path path_from_environment() { return greedy_path_named(std::getenv("GMTOOL_SIMD")); }

}  // namespace

int32_t greedy_pack_plain(const greedy_job& job) { return kernel_pack<plain_ops>(job); }

bool greedy_path_supported(greedy_path path)
{
    switch (path) {
    case greedy_plain:
        return true;
#if GM_X86_PATHS
    case greedy_sse2:
#if defined(__x86_64__)
        return true;  // part of every x86-64 processor
#else
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse2");
#endif
    case greedy_avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    case greedy_avx512bw:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512bw");
#endif
    default:
        return false;
    }
}

greedy_path greedy_path_for(greedy_path requested)
{
    if (requested < greedy_plain || requested >= greedy_path_count) {
        static const greedy_path chosen = path_from_environment();
        requested = chosen == greedy_best ? greedy_avx512bw : chosen;
    }
    int k = requested;
    while (k > greedy_plain && !greedy_path_supported(static_cast<greedy_path>(k)))
        --k;
    return static_cast<greedy_path>(k);
}

greedy_path greedy_path_named(const char* name)
{
    if (!name)
        return greedy_best;
    for (int k = 0; k < greedy_path_count; ++k)
        if (std::strcmp(name, greedy_path_name(static_cast<greedy_path>(k))) == 0)
            return static_cast<greedy_path>(k);
    return greedy_best;
}

const char* greedy_path_name(greedy_path path)
{
    static const char* const names[] = {"plain", "sse2", "avx2", "avx512bw"};
    return path >= greedy_plain && path < greedy_path_count ? names[path] : "best";
}

int compress_fast(lz_encoder& enc, const uint8_t* in, int32_t n)
{
    uint8_t* out = output_for(enc, static_cast<size_t>(n));
    // The input with readable room behind it, so that the searches need not
    // test for the end before each load.
    const size_t padded = static_cast<size_t>(n) + greedy_padding;
    if (enc.padded_input.size() < padded)
        enc.padded_input.resize(padded);
    std::memcpy(enc.padded_input.data(), in, static_cast<size_t>(n));
    std::memset(enc.padded_input.data() + n, 0, greedy_padding);
    // The pairs' table keeps what earlier inputs left, below the new base:
    // it is cleared only when the positions would run out of 32 bits.
    const size_t heads = 65536, base_slot = heads;
    if (enc.pair_chains.size() < heads + 1 + static_cast<size_t>(n))
        enc.pair_chains.resize(heads + 1 + static_cast<size_t>(n));
    int32_t* pairs = enc.pair_chains.data();
    int32_t base = pairs[base_slot];
    if (base < 1024 || base > INT32_MAX - n - 2048) {
        std::memset(pairs, 0, heads * sizeof(int32_t));
        base = 1024;
    }
    pairs[base_slot] = base + n + 1024;
    greedy_job job{enc.padded_input.data(), n, pairs, pairs + heads + 1, base, out};

    switch (greedy_path_for(static_cast<greedy_path>(enc.fast_path))) {
#if GM_X86_PATHS
    case greedy_avx512bw:
        enc.packed_size = greedy_pack_avx512bw(job);
        break;
    case greedy_avx2:
        enc.packed_size = greedy_pack_avx2(job);
        break;
    case greedy_sse2:
        enc.packed_size = greedy_pack_sse2(job);
        break;
#endif
    default:
        enc.packed_size = greedy_pack_plain(job);
        break;
    }
    return 0;
}

}  // namespace lz_detail

// The fast greedy packer in one version per vector width. Each width's search
// lives in a file of its own, compiled for that instruction set, and the
// packer picks the widest one the processor runs (see lz_fast.cpp).
#pragma once

#include <cstdint>

namespace lz_detail {

enum fast_width : int {
    fast_plain = 0,      // plain C++, eight candidates per 64-bit word
    fast_sse2 = 1,       // 16 candidates per compare
    fast_avx2 = 2,       // 32
    fast_avx512bw = 3,   // 64
    fast_widest = -1,      // the widest the processor runs, unless GMTOOL_SIMD says otherwise
};

constexpr int fast_width_count = 4;

// Room the packers may read behind the input's last byte (never for the
// result: every length is cut at the input's end).
constexpr int32_t fast_padding = 192;

// Everything one run needs, as plain memory, so that the per-width files
// share no inline code with the rest of the program.
struct fast_job {
    const uint8_t* in;  // n input bytes followed by fast_padding readable bytes
    int32_t n;          // at least 1
    int32_t* head;      // 65536 entries, one per byte pair, all below base; kept from run to run
    int32_t* chain;     // n entries: the previous position with the same pair, negative if none
    int32_t base;       // at least 1024 above every entry of head; base + n + 1024 fits 32 bits
    uint8_t* out;       // room for the largest stream of n bytes
};

// Each returns the packed size; the stream is in job.out.
int32_t fast_pack_plain(const fast_job& job);
int32_t fast_pack_sse2(const fast_job& job);
int32_t fast_pack_avx2(const fast_job& job);
int32_t fast_pack_avx512bw(const fast_job& job);

// Whether this processor (and this build) can run a path.
bool fast_width_supported(fast_width path);

// The path a run with the given request takes: `requested` itself when the
// processor runs it, else the widest narrower one that it runs; fast_widest
// gives the GMTOOL_SIMD choice (avx512bw, avx2, sse2 or plain) or the widest.
fast_width fast_width_for(fast_width requested);

// "avx512bw", "avx2", "sse2", "plain".
const char* fast_width_name(fast_width path);

// The path of one of those names (GMTOOL_SIMD's values); fast_widest for any
// other text or none.
fast_width fast_width_named(const char* name);

}  // namespace lz_detail

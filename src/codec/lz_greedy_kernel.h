// The fast greedy packer, written once over the vector operations of one
// width (the template argument ops), and included by each file that builds it
// for one instruction set. Everything here has internal linkage and uses no
// library templates, so no code built for a wide instruction set can stand in
// for the same function of another file.
//
// The search at p, for the farthest candidate with the greatest usable length:
// - An exact chain of every earlier position with p's first two bytes, newest
//   first, built for the whole input in one pass before the search. Positions
//   are kept as base + position, base growing from input to input, so the
//   links that an earlier input left in the pairs' table fall below the
//   window and end a chain: the table is never cleared per input. The 16
//   nearest candidates are measured in full (without branches: whether one
//   wins cannot be guessed); when the chain ends within them, they are all
//   there is and the answer is known.
// - Otherwise the rest of the window is scanned farthest first, a block of
//   64 candidates at a time. A candidate can only win with at least the best
//   length so far, so it must agree with p at offsets 0, 1, 2 and the last
//   three bytes of that length: one compare of a row of the window against
//   one byte of p rules out a block's disagreeing candidates without branches.
//   Each survivor is measured in one compare of 64 bytes; when it wins, the
//   rows of the new length filter the block's remaining candidates.
// - The scan ends at the first candidate of the largest possible length.
// - Inside a run of one byte (or at its start) the run's own candidates are
//   settled at once, and only an earlier stretch of that byte ending with the
//   run's next byte can beat the run's length: the chain of that pair, from
//   where the run ends, gives those stretches without a scan;
//   behind a copy of 63 the copy's source, which likely goes on, gives the
//   scan its first length without a walk, and positions skipped that way
//   need not go on the chains (the reference is fastest just there: its
//   first full-length candidate ends its scan).
// Without vectors (ops::walk covering a whole window) the chain is walked to
// its end instead of being scanned: there the scan costs more than the walk.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>

#include "codec/lz_greedy_paths.h"
#include "codec/lz_stream_writer.h"

namespace lz_detail {
namespace {

constexpr int32_t kernel_window = 1023;
constexpr int32_t kernel_max_match = 63;
constexpr int32_t kernel_batch = 512;  // positions put on the chains at a time

inline int kernel_ctz(uint64_t x) { return __builtin_ctzll(x); }

// The candidate chosen at p: its start and usable length, or start -1.
struct kernel_choice {
    int32_t q;
    int length;
};

// ops provides, for blocks of ops::width (at most 64) candidates:
//   ops::byte_row  a byte repeated over a vector;
//   ops::row(b)    that vector for byte b;
//   ops::filter(m, at, r): m with bit i cleared where at[i] differs from r's byte;
//   ops::common(a, b, limit): equal leading bytes of a and b, at most limit (< 64),
//                  reading 64 bytes of each;
//   ops::walk      how many chain links are measured before the scan takes
//                  over (a whole window's worth: never).
template <class ops>
inline kernel_choice kernel_scan(const uint8_t* in, int32_t p, int limit, int32_t lo, int32_t newer, int best,
                                 int32_t best_q);

// A stretch of one byte value found by an earlier search of the same input:
// every byte from start to end - 1 is alike (runs are met again and again
// while a long one is packed in copies of 63).
struct kernel_run_memo {
    int32_t start = 0, end = 0;
};

// p inside a run of one byte b (p - 1, p and p + 1 alike) that ends with
// byte c = in[p + length] within the limit. A candidate can only beat
// `length` where a stretch of b of exactly `length` bytes ends with c: at x
// on the chain of the pair b c (where p's own run ends, at p + length - 1),
// the candidate is x + 1 - length. Those are measured nearest first; when
// none of them is longer, the farthest of the candidates with `length` bytes
// wins, and a scan farthest first finds it soon (most often far back).
// Where such stretches are everywhere (noise of few values) the chain is long
// and the answer is {-2, 0}: the caller searches as it would elsewhere.
template <class ops>
inline kernel_choice kernel_run_ends(const uint8_t* in, const int32_t* chain, int32_t p, int limit, int32_t lo,
                                     int length, int32_t s)
{
    kernel_choice best{-1, length + 1};
    int walked = 0;
    for (int32_t q = chain[p + length - 1] + 1 - length; q >= lo; q = chain[q + length - 1] + 1 - length) {
        if (++walked > 16 || (walked > 4 && q - lo >= 2 * (p - q)))
            return {-2, 0};  // short stretches everywhere: the caller searches as it would elsewhere
        const int len = ops::common(in + q, in + p, limit);
        if (len >= best.length)
            best = {q, len};
    }
    if (best.q >= 0)
        return best;
    return kernel_scan<ops>(in, p, length, lo, s, length, s < p ? s : -1);
}

// p inside a run of one byte (p - 1, p and p + 1 alike): every candidate
// from the run's start s on matches as far as p's part of the run (its next
// byte is another), so the farthest of them, s or lo, has that length, and
// only the candidates before s can do better or as well (kernel_run_ends
// measures them). run_from gets s.
template <class ops>
inline kernel_choice kernel_run(const uint8_t* in, int32_t p, int limit, int32_t lo, kernel_run_memo& memo,
                                int32_t& run_from)
{
    const int length = ops::common(in + p - 1, in + p, limit);
    int32_t s;
    if (memo.start <= p - 1 && p - 1 < memo.end) {
        s = memo.start;  // the run's start, or a position at or before the window's start then
    } else {
        const typename ops::byte_row v = ops::row(in[p]);
        s = p - 1;
        while (s > lo) {
            int32_t b = s - 64 < lo ? lo : s - 64;  // the 64 positions (or fewer) before s
            int count = s - b;
            uint64_t valid = count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
            uint64_t differ = ~ops::filter(valid, in + b, v) & valid;
            if (differ != 0) {
                s = b + 64 - __builtin_clzll(differ);
                break;
            }
            s = b;
        }
        memo.start = s;
    }
    memo.end = p + length;
    run_from = s;
    return {s <= lo ? lo : s, length};
}

template <class ops>
inline kernel_choice kernel_search(const uint8_t* in, const int32_t* chain, int32_t p, int limit)
{
    const int32_t lo = p > kernel_window ? p - kernel_window : 0;
    int32_t q = chain[p];
    int32_t newer = p;
    int best = 1;
    int32_t best_q = -1;
    for (int walked = 0;; ++walked) {
        if (q < lo)
            return {best_q, best};  // every candidate was measured
        // Past ops::walk links the chain goes on only while what is left
        // of the window is narrower than what its links have covered.
        if (walked >= ops::walk && (walked == 3 * ops::walk || q - lo >= p - q))
            break;
        // Nearest first, so a tie goes to the farther; without branches,
        // which would guess wrong half the time.
        int len = ops::common(in + q, in + p, limit);
        bool wins = len >= best;
        best = wins ? len : best;
        best_q = wins ? q : best_q;
        newer = q;
        q = chain[q];
    }

    return kernel_scan<ops>(in, p, limit, lo, newer, best, best_q);
}

// The candidates from lo to newer - 1 after a walk that found `best` bytes
// at best_q, farthest first.
template <class ops>
inline kernel_choice kernel_scan(const uint8_t* in, int32_t p, int limit, int32_t lo, int32_t newer, int best,
                                 int32_t best_q)
{
    // Candidates from lo to newer - 1 are left; one of them wins with `need`
    // bytes or more, the first one farthest first. Besides the pair, the last
    // three bytes of `need` and the third byte filter them (offset 0 stands
    // in for those that lie below `need`'s reach while need is 2).
    int need = best;
    const typename ops::byte_row r0 = ops::row(in[p]), r1 = ops::row(in[p + 1]);
    int o2 = need >= 3 ? 2 : 0, oz = need >= 3 ? need - 3 : 0;
    typename ops::byte_row rx = ops::row(in[p + need - 2]), ry = ops::row(in[p + need - 1]),
                           rz = ops::row(in[p + oz]), r2 = ops::row(in[p + o2]);
    constexpr int w = ops::width;
    constexpr uint64_t full = w == 64 ? ~uint64_t(0) : (uint64_t(1) << w) - 1;
    for (int32_t block = lo; block < newer; block += w) {
        int32_t left = newer - block;
        uint64_t m = left >= w ? full : (uint64_t(1) << left) - 1;
        const uint8_t* at = in + block;
        m = ops::filter(m, at + need - 1, ry);
        m = ops::filter(m, at, r0);
        m = ops::filter(m, at + 1, r1);
        m = ops::filter(m, at + need - 2, rx);
        if (m == 0)
            continue;
        m = ops::filter(m, at + o2, r2);
        m = ops::filter(m, at + oz, rz);
        while (m != 0) {
            int i = kernel_ctz(m);
            m &= m - 1;
            int32_t c = block + i;
            int len = ops::common(in + c, in + p, limit);
            if (len < need)
                continue;
            best = len;
            best_q = c;
            if (len == limit)
                return {best_q, best};
            need = len + 1;
            rx = ops::row(in[p + need - 2]);
            ry = ops::row(in[p + need - 1]);
            o2 = 2;
            oz = need - 3;
            r2 = ops::row(in[p + 2]);
            rz = ops::row(in[p + oz]);
            m = ops::filter(m, at + need - 1, ry);
            m = ops::filter(m, at + need - 2, rx);
            m = ops::filter(m, at + oz, rz);
        }
    }
    return {best_q, best};
}

template <class ops>
int32_t kernel_pack(const greedy_job& job)
{
    const uint8_t* in = job.in;
    const int32_t n = job.n;
    // The job's promises (greedy_job): links below base end every chain, and
    // positions stay within 32 bits.
    assert(n >= 1 && job.base >= 1024 && int64_t{job.base} + n + 1024 <= INT32_MAX);
    int32_t* head = job.head;
    int32_t* chain = job.chain;
    const int32_t base = job.base;
    stream_writer wr(job.out);
    wr.literal(in[0]);
    int32_t p = 1;
    int32_t inserted = 0;  // positions below this are on their chains or out of every window
    int32_t repeat = 0;    // after a copy of 63: its distance, a candidate that likely goes on
    kernel_run_memo runs;
    // Positions go on the chain of their pair a batch at a time, some past p
    // (a search only goes back from there); those that no window reaches any
    // more are left out.
    auto insert = [&](int32_t upto) {
        assert(upto <= p + 63 && upto < n);
        if (inserted > upto)
            return;
        int32_t i = inserted > p - kernel_window ? inserted : p - kernel_window;
        const int32_t end = n - 1 - p > kernel_batch ? p + kernel_batch : n - 1;
        for (; i < end; ++i) {
            uint16_t pair;  // the two bytes as one load: any fixed order names a pair
            std::memcpy(&pair, in + i, 2);
            chain[i] = head[pair] - base;
            head[pair] = base + i;
        }
        inserted = end;
    };
    while (p < n) {
        const int limit = n - p < kernel_max_match ? n - p : kernel_max_match;
        kernel_choice ch{-1, 0};
        if (limit >= 2) {
            const int32_t lo = p > kernel_window ? p - kernel_window : 0;
            const int seed = repeat != 0 ? ops::common(in + p - repeat, in + p, limit) : 0;
            if (in[p - 1] == in[p] && in[p] == in[p + 1]) {
                int32_t s;
                ch = kernel_run<ops>(in, p, limit, lo, runs, s);
                if (s > lo) {
                    if (ch.length < limit) {
                        insert(p + ch.length - 1);
                        const int length = ch.length;
                        ch = kernel_run_ends<ops>(in, chain, p, limit, lo, length, s);
                        if (ch.q == -2)
                            ch = kernel_scan<ops>(in, p, limit, lo, s, length, s);
                    } else {
                        ch = kernel_scan<ops>(in, p, limit, lo, s, limit, s);
                    }
                }
            } else if (seed >= 2) {
                // A stretch that repeats in copies of 63: that candidate's
                // length bounds the answer from below, so a scan farthest
                // first finds it soon, without the chains.
                // Of the limit, only a farther candidate can take its place.
                const int32_t upto = seed == limit ? p - repeat : p;
                ch = kernel_scan<ops>(in, p, limit, lo, upto, seed, p - repeat);
            } else {
                insert(p);
                if (in[p] == in[p + 1] && chain[p] >= lo) {
                    // p starts a run: as inside one, unless no earlier
                    // stretch is as long, when the chains walk as usual.
                    const int length = 1 + ops::common(in + p, in + p + 1, limit - 1);
                    if (length < limit) {
                        insert(p + length - 1);
                        ch = kernel_run_ends<ops>(in, chain, p, limit, lo, length, p);
                    } else {
                        ch = kernel_scan<ops>(in, p, limit, lo, p, limit, -1);
                    }
                    if (ch.q < 0)
                        ch = kernel_search<ops>(in, chain, p, limit);
                } else {
                    ch = kernel_search<ops>(in, chain, p, limit);
                }
            }
        }
        if (ch.q >= 0) {
            repeat = ch.length == kernel_max_match ? p - ch.q : 0;
            wr.reference(ch.length, p - ch.q);
            p += ch.length;
        } else {
            repeat = 0;
            wr.literal(in[p]);
            ++p;
        }
    }
    return wr.finish();
}

}  // namespace
}  // namespace lz_detail

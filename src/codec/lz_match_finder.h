// Indexed search for the greedy choice: at a position p, the greatest usable
// length (up to 63) over the window and, among the candidates with that length,
// the farthest one — exactly what the exhaustive farthest-first scan picks.
//
// Every earlier position sits on the chain of its first two bytes (hashed),
// the chains kept in ascending order. A search walks p's chain from the oldest
// position of the window on, so the first candidate that reaches a length is
// the farthest with it; a candidate is only compared in full when it agrees
// with p at the offset where it would beat the best so far. Inside runs of one
// value the length of a candidate follows from the two run lengths alone, so a
// run is crossed in one or two steps instead of one step per position, and it
// is put on its chain in one go.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/lz.h"

namespace lz_detail {

struct lz_match {
    int32_t length = 0;    // 0: no usable match (a literal); else 2..63
    int32_t distance = 0;  // 1..1023
};

constexpr int32_t finder_none = INT32_MAX;  // end of a chain; beyond every position
constexpr int finder_run_cap = 255;         // runs longer than this count as 255

inline uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Number of equal leading bytes of a and b, at most m.
inline int common_length(const uint8_t* a, const uint8_t* b, int m)
{
    int i = 0;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 8 <= m; i += 8) {
        uint64_t x = load64(a + i) ^ load64(b + i);
        if (x != 0)
            return i + (__builtin_ctzll(x) >> 3);
    }
#endif
    while (i < m && a[i] == b[i])
        ++i;
    return i;
}

struct match_finder {
    const uint8_t* in = nullptr;
    int32_t n = 0;
    int bits = 0;
    int32_t* next = nullptr;  // next[q]: the next position after q on q's chain
    int32_t* last = nullptr;  // last[h]: the newest position on chain h
    int32_t* head = nullptr;  // head[h]: the oldest position on chain h still worth keeping
    uint8_t* run = nullptr;   // run[q]: equal bytes from q on, capped at finder_run_cap
    int32_t inserted = 0;     // positions [0, inserted) are on the chains (a run may go beyond p)

    // Uses enc's work vectors (they only grow): work_a for the chains,
    // work_b for the chain tables, work_bytes for the run lengths.
    void start(lz_encoder& enc, const uint8_t* input, int32_t count)
    {
        in = input;
        n = count;
        // Only the window's ~1023 positions share the buckets at any time.
        bits = 6;
        while (bits < 13 && (int32_t(1) << bits) < 2 * n)
            ++bits;
        size_t buckets = size_t(1) << bits;

        if (enc.work_a.size() < static_cast<size_t>(n))
            enc.work_a.resize(static_cast<size_t>(n));
        next = enc.work_a.data();
        if (enc.work_b.size() < 2 * buckets)
            enc.work_b.resize(2 * buckets);
        std::fill(enc.work_b.begin(), enc.work_b.begin() + static_cast<std::ptrdiff_t>(2 * buckets), finder_none);
        last = enc.work_b.data();
        head = last + buckets;

        if (enc.work_bytes.size() < static_cast<size_t>(n))
            enc.work_bytes.resize(static_cast<size_t>(n));
        run = enc.work_bytes.data();
        // Only the next change is carried from byte to byte, so the loop runs fast.
        int32_t change = n;  // the first position after i that differs from its predecessor
        run[n - 1] = 1;
        for (int32_t i = n - 2; i >= 0; --i) {
            change = in[i] != in[i + 1] ? i + 1 : change;
            int32_t r = change - i;
            run[i] = static_cast<uint8_t>(r < finder_run_cap ? r : finder_run_cap);
        }
        inserted = 0;
    }

    uint32_t hash(int32_t i) const
    {
        uint32_t key = uint32_t(in[i]) << 8 | in[i + 1];
        return (key * 0x9E3779B1u) >> (32 - bits);
    }

    // Puts position i on its chain, or, when a run of one value starts at i,
    // every position of the run that still has two bytes of it.
    void insert_next()
    {
        int32_t i = inserted;
        if (i + 2 > n) {
            ++inserted;
            return;
        }
        uint32_t h = hash(i);
        int32_t tail = last[h];
        if (tail != finder_none)
            next[tail] = i;
        else
            head[h] = i;
        int32_t e = i;
        if (run[i] >= 3) {
            e = i + run[i] - 2;
            for (int32_t j = i; j < e; ++j)
                next[j] = j + 1;
        }
        next[e] = finder_none;
        last[h] = e;
        inserted = e + 1;
    }

    void insert_until(int32_t p)
    {
        while (inserted < p)
            insert_next();
    }

    // The greedy choice at p; positions before p must be inserted.
    lz_match find(int32_t p)
    {
        lz_match m;
        int32_t limit = std::min<int32_t>(lz_max_match, n - p);
        if (limit < lz_min_match)
            return m;
        uint32_t h = hash(p);
        int32_t lo = p > lz_window ? p - lz_window : 0;
        int32_t q = head[h];
        while (q < lo) {
            // A run's members follow each other: step over them at once.
            int r = run[q];
            if (r >= 2 && in[q] == in[p] && in[q] == in[p + 1]) {
                int32_t end = q + r - 2;  // the run's last member (or the last one capped runs show)
                q = end >= lo ? lo : next[end];
            } else {
                q = next[q];
            }
        }
        // A chain that fell out of the window entirely restarts from its newest entry.
        head[h] = q == finder_none ? last[h] : q;

        const uint8_t v = in[p];
        const int rp = std::min<int>(run[p], limit);
        int best = 1;  // a candidate must beat this: length 2 at least
        int32_t best_q = -1;

        while (q < p) {
            int rq_raw = run[q];
            if (rp >= 2 && rq_raw >= 2 && in[q] == v) {
                // q starts two or more bytes of v, like p: the positions of its
                // run that still hold two of them follow q on this chain one by one.
                int rq = std::min(rq_raw, limit);
                if (rq > rp) {
                    // Every position of this run with more than rp bytes of v left
                    // matches exactly rp; only the one with rp left can do better.
                    if (rp > best) {
                        best = rp;
                        best_q = q;
                    }
                    int32_t to = q + (rq_raw - rp);
                    if (to >= p)
                        break;
                    q = to;
                    continue;
                }
                int len = rq < rp ? rq : rp + common_length(in + q + rp, in + p + rp, limit - rp);
                if (len > best) {
                    best = len;
                    best_q = q;
                    if (best >= limit)
                        break;
                }
                // The rest of this run is shorter still: on from its last member.
                q = next[q + rq_raw - 2];
                continue;
            }
            if (in[q + best] == in[p + best] && in[q] == v) {
                int rq = std::min(rq_raw, limit);
                int len = rq != rp ? std::min(rq, rp) : rp + common_length(in + q + rp, in + p + rp, limit - rp);
                if (len > best) {
                    best = len;
                    best_q = q;
                    if (best >= limit)
                        break;
                }
            }
            q = next[q];
        }
        if (best_q >= 0) {
            m.length = best;
            m.distance = p - best_q;
        }
        return m;
    }
};

}  // namespace lz_detail

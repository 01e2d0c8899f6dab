// Indexed search for the greedy choice: at a position p, the greatest usable
// length (up to 63) over the window and, among the candidates with that length,
// the farthest one — exactly what the exhaustive farthest-first scan picks.
//
// Every earlier position sits in hash chains kept in ascending order, one set
// of chains per prefix length (2, 4, 8, 16, 32 bytes). A search walks the
// 2-byte chain from the oldest position of the window; once it holds a match
// of length b, only candidates that share p's first b + 1 bytes can beat it,
// and those all lie on the chain of the longest prefix length <= b that passes
// through the current best, so the walk continues there. Inside runs of one
// value the length of a candidate follows from the two run lengths alone, so a
// run is crossed in one or two steps instead of one step per position.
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

constexpr int finder_levels = 5;
constexpr int finder_prefix[finder_levels] = {2, 4, 8, 16, 32};
constexpr int32_t finder_none = INT32_MAX;  // end of a chain; beyond every position
constexpr int finder_run_cap = 255;         // runs longer than this count as 255

inline uint32_t load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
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
    int32_t* next[finder_levels] = {};  // next[l][q]: the next position after q on q's chain
    int32_t* last[finder_levels] = {};  // last[l][h]: the newest position on chain h
    int32_t* head = nullptr;            // head[h]: the oldest position on 2-byte chain h still worth keeping
    uint8_t* run = nullptr;             // run[q]: equal bytes from q on, capped at finder_run_cap
    int32_t inserted = 0;               // positions [0, inserted) are on the chains

    // Uses enc's work vectors (they only grow): work_a for the chains,
    // work_b for the chain tables, work_bytes for the run lengths.
    void start(lz_encoder& enc, const uint8_t* input, int32_t count)
    {
        in = input;
        n = count;
        // Only the window's ~1023 positions compete for buckets, so 4096 are plenty.
        int32_t span = std::min<int32_t>(n, 1024);
        bits = 6;
        while (bits < 12 && (int32_t(1) << bits) < 4 * span)
            ++bits;
        size_t buckets = size_t(1) << bits;

        size_t chain_words = size_t(finder_levels) * static_cast<size_t>(n);
        if (enc.work_a.size() < chain_words)
            enc.work_a.resize(chain_words);
        size_t table_words = (finder_levels + 1) * buckets;
        if (enc.work_b.size() < table_words)
            enc.work_b.resize(table_words);
        std::fill(enc.work_b.begin(), enc.work_b.begin() + static_cast<std::ptrdiff_t>(table_words), finder_none);
        for (int l = 0; l < finder_levels; ++l) {
            next[l] = enc.work_a.data() + size_t(l) * static_cast<size_t>(n);
            last[l] = enc.work_b.data() + size_t(l) * buckets;
        }
        head = enc.work_b.data() + size_t(finder_levels) * buckets;

        if (enc.work_bytes.size() < static_cast<size_t>(n))
            enc.work_bytes.resize(static_cast<size_t>(n));
        run = enc.work_bytes.data();
        run[n - 1] = 1;
        for (int32_t i = n - 2; i >= 0; --i)
            run[i] = in[i] != in[i + 1] ? 1 : static_cast<uint8_t>(std::min(run[i + 1] + 1, finder_run_cap));
        inserted = 0;
    }

    uint32_t hash(int level, int32_t i) const
    {
        const uint8_t* s = in + i;
        const uint64_t k1 = 0x9E3779B97F4A7C15ull;
        const uint64_t k2 = 0xC2B2AE3D27D4EB4Full;
        uint64_t h;
        switch (level) {
        case 0: h = (uint64_t(s[0]) << 8 | s[1]) * k1; break;
        case 1: h = uint64_t(load32(s)) * k1; break;
        case 2: h = load64(s) * k1; break;
        case 3: h = (load64(s) * k2 + load64(s + 8)) * k1; break;
        default:
            h = (((load64(s) * k2 + load64(s + 8)) * k2 + load64(s + 16)) * k2 + load64(s + 24)) * k1;
            break;
        }
        return static_cast<uint32_t>(h >> (64 - bits));
    }

    void insert(int32_t i)
    {
        for (int l = 0; l < finder_levels; ++l) {
            if (i + finder_prefix[l] > n)
                break;
            uint32_t h = hash(l, i);
            next[l][i] = finder_none;
            int32_t tail = last[l][h];
            if (tail != finder_none)
                next[l][tail] = i;
            else if (l == 0)
                head[h] = i;
            last[l][h] = i;
        }
    }

    void insert_until(int32_t p)
    {
        for (; inserted < p; ++inserted)
            insert(inserted);
    }

    // The greedy choice at p; positions before p must be inserted.
    lz_match find(int32_t p)
    {
        lz_match m;
        int32_t limit = std::min<int32_t>(lz_max_match, n - p);
        if (limit < lz_min_match)
            return m;
        uint32_t h0 = hash(0, p);
        int32_t lo = p > lz_window ? p - lz_window : 0;
        int32_t q = head[h0];
        while (q < lo)
            q = next[0][q];
        // A chain that fell out of the window entirely restarts from its newest entry.
        head[h0] = q == finder_none ? last[0][h0] : q;

        const uint8_t v = in[p];
        const int rp = std::min<int>(run[p], limit);
        int best = 1;  // a candidate must beat this: length 2 at least
        int32_t best_q = -1;
        int level = 0;
        int k = finder_prefix[0];
        const int32_t* nx = next[0];

        auto raise = [&]() {
            while (level + 1 < finder_levels && finder_prefix[level + 1] <= best)
                ++level;
            k = finder_prefix[level];
            nx = next[level];
        };

        while (q < p) {
            int rq_raw = run[q];
            if (rp >= k && rq_raw >= k && in[q] == v) {
                // q starts k or more bytes of v, like p: the positions of its run
                // that still hold k of them follow q on this chain one by one.
                int rq = std::min(rq_raw, limit);
                if (rq > rp) {
                    // Every position of this run with more than rp bytes of v left
                    // matches exactly rp; only the one with rp left can do better.
                    if (rp > best) {
                        best = rp;
                        best_q = q;
                        raise();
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
                    raise();
                }
                // The rest of this run is shorter still: go to its last member.
                if (k <= rp)
                    q += rq_raw - k;
                q = nx[q];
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
                    raise();
                }
            }
            q = nx[q];
        }
        if (best_q >= 0) {
            m.length = best;
            m.distance = p - best_q;
        }
        return m;
    }
};

}  // namespace lz_detail

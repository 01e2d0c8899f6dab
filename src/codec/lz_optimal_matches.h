// The search of the packer that weighs every position (lz_optimal): the
// greatest usable length at a position, from any distance.
//
// longest_finder::find(): every position sits on two hash chains, of its
// first two and four bytes, kept in ascending order. Every candidate of
// length 4 or more shares p's four-byte key, so the walk along that chain
// goes over far fewer positions than one along the pairs' chain; a candidate
// is compared in full only when it agrees with p at the offset where it would
// beat the best so far, and inside runs of one value a candidate's length
// follows from the two run lengths alone, so a run is crossed in one or two
// steps instead of one step per position. Only when no candidate reaches 4
// does a walk along the pairs' chain look for three equal bytes, else two.
//
// The greedy packer's own search is in lz_fast_search.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/lz.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// run[] backwards, 64 positions at a time from a mask of "equal to the next byte".
inline void compute_runs(const uint8_t* in, int32_t n, uint8_t* run)
{
    int32_t i = n - 1;
    run[i] = 1;
    int32_t b = i - 64;
    for (; b >= 0; b -= 64) {
        uint64_t equal = 0;
#if defined(__SSE2__)
        for (int k = 0; k < 4; ++k) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b + 16 * k));
            __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + b + 16 * k + 1));
            equal |= uint64_t(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)))) << (16 * k);
        }
#else
        for (int k = 0; k < 64; ++k)
            equal |= uint64_t(in[b + k] == in[b + k + 1]) << k;
#endif
        int carry = run[b + 64];
        uint8_t* r = run + b;
        if (equal == 0) {
            std::memset(r, 1, 64);
            continue;
        }
        if (equal == ~uint64_t(0) && carry == finder_run_cap) {
            std::memset(r, finder_run_cap, 64);
            continue;
        }
        uint64_t differs = ~equal;
        for (int j = 0; j < 64; ++j) {
            uint64_t t = differs >> j;
            int len = t != 0 ? __builtin_ctzll(t) + 1 : std::min(64 - j + carry, finder_run_cap);
            r[j] = static_cast<uint8_t>(len);
        }
    }
    for (i = b + 63; i >= 0; --i)
        run[i] = in[i] != in[i + 1] ? 1 : static_cast<uint8_t>(std::min(run[i + 1] + 1, finder_run_cap));
}

// Walks a chain of candidates that share p's first `key` bytes, in ascending
// order from q, and gives the farthest of those with the greatest length
// (`key` to limit), or no match. A candidate is compared in full only when it
// agrees with p where it would beat the best so far; inside runs of one value
// the lengths follow from the run lengths, so a run costs one or two steps.
template <int key>
inline lz_match walk_chain(const uint8_t* in, const uint8_t* run, const int32_t* next, int32_t q, int32_t p,
                           int32_t limit)
{
    lz_match m;
    const uint8_t v = in[p];
    const int rp = std::min<int>(run[p], limit);
    int best = key - 1;  // a candidate must beat this: length `key` at least
    int32_t best_q = -1;

    while (q < p) {
        int rq_raw = run[q];
        if (rp >= key && rq_raw >= key && in[q] == v) {
            // q starts `key` or more bytes of v, like p: the positions of its
            // run that still hold `key` of them follow q on this chain one by one.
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
            q = next[q + rq_raw - key];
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

// Moves q along its chain (of positions sharing `key` leading bytes) to the
// first position at or after lo, the window's start. Every position from
// contiguous_from on is on the chains, so the positions of a run of one value
// follow each other there and a run is stepped over at once.
template <int key>
inline int32_t skip_to_window(const int32_t* next, const uint8_t* run, int32_t q, int32_t lo,
                              int32_t contiguous_from)
{
    while (q < lo) {
        int r = run[q];
        int32_t end = q + r - key;  // the run's last position with `key` of its bytes left
        if (r >= key && end >= lo)
            q = lo;  // on this chain, and inserted as every position from lo on
        else if (r >= key && end >= contiguous_from)
            q = next[end];
        else
            q = next[q];
    }
    return q;
}

// What the finder keeps of its input: the bytes, their run lengths and
// how far the positions are on the chains.
struct finder_input {
    const uint8_t* in = nullptr;
    int32_t n = 0;
    uint8_t* run = nullptr;       // run[q]: equal bytes from q on, capped at finder_run_cap
    int32_t inserted = 0;         // positions below this are on the chains or out of every window
    int32_t contiguous_from = 0;  // every position from here to inserted is on the chains

    // Takes the input, with its run lengths in enc.run_lengths (which only grows).
    void take(lz_encoder& enc, const uint8_t* input, int32_t count)
    {
        in = input;
        n = count;
        if (enc.run_lengths.size() < static_cast<size_t>(n))
            enc.run_lengths.resize(static_cast<size_t>(n));
        run = enc.run_lengths.data();
        compute_runs(in, n, run);
        inserted = 0;
        contiguous_from = 0;
    }
};

constexpr int finder_bits = 12;  // buckets per chain; the window's ~1023 positions share them
constexpr size_t finder_buckets = size_t(1) << finder_bits;
constexpr int32_t finder_batch = 256;  // positions put on the chains ahead of the search

// Ascending chains of the positions whose first `key` bytes hash alike.
struct hash_chain {
    // next[q]: the next position after q on q's chain (finder_none at the end).
    // One more slot per bucket follows the n positions: next[n + h] is the
    // oldest position of chain h still worth keeping, valid while last[h] is.
    int32_t* next = nullptr;
    int32_t* last = nullptr;  // last[h]: the newest position on chain h, or -1 for none
};

struct longest_finder : finder_input {
    hash_chain chain2, chain4;

    // Uses enc's vectors (they only grow): chain_links for the chains,
    // chain_heads for the bucket tables, run_lengths for the run lengths.
    void start(lz_encoder& enc, const uint8_t* input, int32_t count)
    {
        take(enc, input, count);
        if (enc.chain_heads.size() < 2 * finder_buckets)
            enc.chain_heads.resize(2 * finder_buckets);
        std::fill(enc.chain_heads.begin(), enc.chain_heads.begin() + 2 * finder_buckets, -1);
        const size_t links = static_cast<size_t>(n) + finder_buckets;
        if (enc.chain_links.size() < 2 * links)
            enc.chain_links.resize(2 * links);
        chain2.next = enc.chain_links.data();
        chain2.last = enc.chain_heads.data();
        chain4.next = enc.chain_links.data() + links;
        chain4.last = enc.chain_heads.data() + finder_buckets;
    }

    // The bucket of a key; the keys of the two and four bytes at i (which must lie in the input).
    // Pairs' keys are marked so that they fall elsewhere than the quads' of the same bytes.
    static uint32_t bucket(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - finder_bits); }
    uint32_t key2(int32_t i) const { return uint32_t(in[i]) << 8 | in[i + 1]; }
    uint32_t key4(int32_t i) const
    {
        return uint32_t(in[i]) << 24 | uint32_t(in[i + 1]) << 16 | uint32_t(in[i + 2]) << 8 | in[i + 3];
    }

    // Appends i to the chain of bucket h; an empty chain's link goes to its oldest slot.
    static void link(int32_t* next, int32_t* last, uint32_t h, int32_t i, int32_t n)
    {
        next[i] = finder_none;
        int32_t prev = last[h];
        next[prev >= 0 ? prev : n + static_cast<int32_t>(h)] = i;
        last[h] = i;
    }

    // Puts the positions before p on their chains; those that no window from
    // p on reaches are left out. Positions a little past p go on as well, a
    // batch at a time: the searches stop at the first position from p on.
    void insert_until(int32_t p)
    {
        int32_t i = inserted;
        if (p <= i)
            return;
        if (p - lz_window > i)
            contiguous_from = i = p - lz_window;
        p = static_cast<int32_t>(std::min<int64_t>(int64_t(p) + finder_batch, n));
        const int32_t count = n;
        int32_t *next2 = chain2.next, *last2 = chain2.last;
        int32_t *next4 = chain4.next, *last4 = chain4.last;
        // A position takes the chains of the keys that fit before the input's end.
        for (int32_t end = std::min(p, count - 3); i < end; ++i) {
            uint32_t k = key4(i);
            link(next4, last4, bucket(k), i, count);
            link(next2, last2, bucket(k >> 16 | 0xA000000u), i, count);
        }
        for (int32_t end = std::min(p, count - 1); i < end; ++i)
            link(next2, last2, bucket(key2(i) | 0xA000000u), i, count);
        inserted = std::max(inserted, p);
    }

    // The oldest position in the window of the chain of bucket h, whose
    // positions begin with `key` bytes each, or finder_none.
    template <int key>
    int32_t first_candidate(hash_chain& ch, uint32_t h, int32_t p)
    {
        int32_t lo = p > lz_window ? p - lz_window : 0;
        if (ch.last[h] < lo) {
            // Nothing of this chain is in the window: it starts afresh.
            ch.last[h] = -1;
            return finder_none;
        }
        int32_t* oldest = &ch.next[n + static_cast<int32_t>(h)];
        int32_t q = *oldest;
        q = skip_to_window<key>(ch.next, run, q, lo, contiguous_from);
        *oldest = q;
        return q;
    }

    // The greedy choice at p through the chains; positions before p must be inserted.
    lz_match find(int32_t p)
    {
        lz_match m;
        int32_t limit = std::min<int32_t>(lz_max_match, n - p);
        if (limit < lz_min_match)
            return m;
        if (limit >= 4) {
            m = find_long(p, limit);
            if (m.length != 0)
                return m;
        }
        // No candidate reaches 4: the farthest with three equal bytes, else
        // the farthest with two, from one walk along p's two-byte chain.
        const uint8_t a = in[p], b = in[p + 1];
        const int third = limit >= 3 ? in[p + 2] : -1;
        int32_t two = -1;
        int32_t q = first_candidate<2>(chain2, bucket(key2(p) | 0xA000000u), p);
        for (; q < p; q = chain2.next[q]) {
            if (in[q] != a || in[q + 1] != b)
                continue;  // another pair in the same bucket
            if (in[q + 2] == third) {
                m.length = 3;
                m.distance = p - q;
                return m;
            }
            if (two < 0)
                two = q;
        }
        if (two >= 0) {
            m.length = 2;
            m.distance = p - two;
        }
        return m;
    }

    // The greedy choice among the candidates of length 4 or more (limit >= 4),
    // or no match when there is none.
    lz_match find_long(int32_t p, int32_t limit)
    {
        int32_t q = first_candidate<4>(chain4, bucket(key4(p)), p);
        return walk_chain<4>(in, run, chain4.next, q, p, limit);
    }
};

}  // namespace lz_detail

// The longest-match search of the smallest-stream packer against a plain
// exhaustive search, position by position.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codec/lz.h"
#include "codec/lz_match_finder.h"
#include "support/synthetic_rom.h"

namespace {

using lz_detail::longest_finder;

int32_t match_at(const bytes& in, int32_t q, int32_t p)
{
    int32_t limit = std::min<int32_t>(lz_max_match, static_cast<int32_t>(in.size()) - p);
    int32_t len = 0;
    while (len < limit && in[static_cast<size_t>(q + len)] == in[static_cast<size_t>(p + len)])
        ++len;
    return len;
}

int32_t longest_at(const bytes& in, int32_t p)
{
    int32_t best = 0;
    for (int32_t q = std::max(0, p - lz_window); q < p; ++q)
        best = std::max(best, match_at(in, q, p));
    return best >= lz_min_match ? best : 0;
}

// Searches at the given ascending positions with one finder, as the packer
// does, and compares each answer with the exhaustive one.
void expect_longest(lz_encoder& enc, const bytes& in, const std::vector<int32_t>& positions,
                    const std::string& what)
{
    longest_finder f;
    f.start(enc, in.data(), static_cast<int32_t>(in.size()));
    for (int32_t p : positions) {
        f.insert_until(p);
        lz_detail::lz_match m = f.find(p);
        ASSERT_EQ(m.length, longest_at(in, p)) << what << " at " << p;
        if (m.length != 0) {
            ASSERT_GE(m.distance, 1) << what << " at " << p;
            ASSERT_LE(m.distance, std::min(p, lz_window)) << what << " at " << p;
            ASSERT_GE(match_at(in, p - m.distance, p), m.length) << what << " at " << p;
        }
    }
}

std::vector<int32_t> every_position(const bytes& in)
{
    std::vector<int32_t> v;
    for (int32_t p = 1; p < static_cast<int32_t>(in.size()); ++p)
        v.push_back(p);
    return v;
}

// Words whose keys share a bucket, so that the chains hold many keys besides
// the one searched for: four-byte words, or the pairs of the fullest bucket.
std::vector<uint32_t> colliding_keys(bool pairs)
{
    std::vector<uint32_t> words;
    if (!pairs) {
        uint32_t want = longest_finder::bucket(0x12345678u);
        for (uint32_t k = 1; words.size() < 24; k += 0x07070707u * 7 + 3)
            if (longest_finder::bucket(k) == want)
                words.push_back(k);
        return words;
    }
    std::vector<std::vector<uint32_t>> by_bucket(lz_detail::finder_buckets);
    for (uint32_t k = 0; k < 0x10000u; ++k)
        by_bucket[longest_finder::bucket(k | 0xA000000u)].push_back(k);
    for (const std::vector<uint32_t>& v : by_bucket)
        if (v.size() > words.size())
            words = v;
    return words;
}

bytes colliding_words(test_random& rng, size_t n, bool pairs)
{
    std::vector<uint32_t> words = colliding_keys(pairs);
    bytes out;
    while (out.size() < n) {
        uint32_t w = words[rng.below(static_cast<uint32_t>(rng.below(4) == 0 ? words.size() : 4))];
        for (int b = pairs ? 1 : 3; b >= 0; --b)
            out.push_back(static_cast<uint8_t>(w >> (8 * b)));
        if (rng.below(5) == 0)
            out.push_back(static_cast<uint8_t>(rng.below(3)));  // shifts the words against each other
    }
    out.resize(n);
    return out;
}

// No pair repeats in the background; the planted stretch at `at` comes back
// `back` bytes later.
bytes planted(size_t n, size_t at, size_t back, size_t len)
{
    bytes out;
    for (size_t j = 0; out.size() < n; ++j) {
        out.push_back(static_cast<uint8_t>(j & 127));
        out.push_back(static_cast<uint8_t>(128 + ((j >> 7) & 127)));
    }
    out.resize(n);
    for (size_t k = 0; k < len; ++k)
        out[at + back + k] = out[at + k];
    return out;
}

TEST(CodecLongestFinder, LongestMatchAtEveryPosition)
{
    lz_encoder enc;  // reused, so that leftovers of an earlier input would show
    test_random rng(91);
    struct named {
        std::string what;
        bytes in;
    };
    std::vector<named> inputs;
    for (int round = 0; round < 3; ++round) {
        inputs.push_back({"colliding quads", colliding_words(rng, 3000, false)});
        inputs.push_back({"colliding pairs", colliding_words(rng, 3000, true)});
    }
    // Sources at the window's edge, of two, three, four and more bytes.
    for (size_t back : {size_t(1022), size_t(1023), size_t(1024), size_t(1025)})
        for (size_t len : {size_t(2), size_t(3), size_t(4), size_t(5), size_t(70)})
            inputs.push_back({"planted " + std::to_string(len) + " at " + std::to_string(back),
                              planted(1200 + len, 60, back, len)});
    // Runs around 63 and past the run cap, with other bytes between them.
    {
        bytes in;
        for (size_t len : {1u, 2u, 3u, 4u, 5u, 62u, 63u, 64u, 66u, 130u, 254u, 255u, 256u, 300u, 1100u, 4u, 3u, 63u, 2u})
            in.insert(in.end(), len, 0), in.push_back(static_cast<uint8_t>(1 + rng.below(2)));
        inputs.push_back({"runs", in});
    }
    // Keys that run into the input's end: every short input over tiny alphabets.
    for (int round = 0; round < 400; ++round) {
        bytes in;
        size_t n = 1 + rng.below(14);
        uint32_t alphabet = 1 + rng.below(3);
        for (size_t i = 0; i < n; ++i)
            in.push_back(static_cast<uint8_t>(rng.below(alphabet)));
        inputs.push_back({"short " + std::to_string(round), in});
    }
    for (const named& c : inputs)
        expect_longest(enc, c.in, every_position(c.in), c.what);
}

TEST(CodecLongestFinder, LongestMatchWhenPositionsAreSkipped)
{
    // The packer searches nothing behind a copy of 63 that goes on: the finder
    // then meets positions that left the window without ever being searched.
    lz_encoder enc;
    test_random rng(92);
    for (int round = 0; round < 6; ++round) {
        bytes in;
        while (in.size() < 9000) {
            size_t kind = rng.below(3);
            size_t len = 1 + rng.below(2500);
            if (kind == 0)
                in.insert(in.end(), len, static_cast<uint8_t>(rng.below(2)));
            else if (kind == 1)
                for (size_t i = 0; i < len; ++i)
                    in.push_back(static_cast<uint8_t>(rng.below(4)));
            else
                for (size_t i = 0; i < len; ++i)
                    in.push_back(static_cast<uint8_t>(i % 5 == 0 ? 7 : 0));
        }
        std::vector<int32_t> positions;
        const int32_t n = static_cast<int32_t>(in.size());
        for (int32_t p = 1; p < n; p += 1 + static_cast<int32_t>(rng.below(rng.below(8) == 0 ? 1500 : 4)))
            positions.push_back(p);
        expect_longest(enc, in, positions, "round " + std::to_string(round));
    }
}

}  // namespace

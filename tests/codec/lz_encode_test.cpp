/*
 * Tests the three packing methods behind lz_compress for exact bytes, for round trips and for
 * size. The reference method is the yardstick for the fast one, which has to give identical bytes
 * at each vector width this processor supports, on golden rows and on seeded inputs. The optimal
 * method is measured against minimal_size, an exhaustive search, and against greedy output. Packed
 * data is read back with lz_decode, so these tests rely on the decoder being right. Encoders are
 * often reused from input to input on purpose, because their tables persist between calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "codec/lz.h"
#include "codec/lz_greedy_paths.h"
#include "codec/lz_test_support.h"
#include "support/corpus.h"
#include "support/synthetic_rom.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool slow_build = true;  // the exhaustive search is many times slower here
#else
constexpr bool slow_build = false;
#endif

// The round-trip test walks this array and its own array of three encoders with the same index, so
// a method added here needs that array and its loops enlarged too.
const lz_method all_methods[] = {lz_fast, lz_reference, lz_optimal};

const char* method_name(lz_method m)
{
    return m == lz_fast ? "fast" : m == lz_reference ? "reference" : "optimal";
}

// Every vector width of the fast packer that this processor runs, each forced
// in turn: all of them must give the reference's bytes.
std::vector<lz_detail::greedy_path> fast_paths()
{
    std::vector<lz_detail::greedy_path> paths;
    std::string names;
    for (int k = 0; k < lz_detail::greedy_path_count; ++k)
        if (lz_detail::greedy_path_supported(static_cast<lz_detail::greedy_path>(k))) {
            paths.push_back(static_cast<lz_detail::greedy_path>(k));
            names += std::string(" ") + lz_detail::greedy_path_name(paths.back());
        }
    // Several tests call this function, and the static flag keeps the list of widths to one line
    // per process.
    static bool shown = false;  // the log says which widths this machine tested
    if (!shown)
        std::printf("fast packer widths tested here:%s\n", names.c_str());
    shown = true;
    return paths;
}

lz_encoder fast_encoder(lz_detail::greedy_path path)
{
    lz_encoder enc;
    enc.method = lz_fast;
    enc.fast_path = path;
    return enc;
}

bytes pack(lz_encoder& enc, const bytes& input)
{
    EXPECT_EQ(lz_compress(enc, input.data(), input.size()), 0);
    // Only the first packed_size bytes of the output belong to the stream, so comparisons must use
    // this trimmed copy and not the whole buffer.
    return bytes(enc.output.begin(), enc.output.begin() + enc.packed_size);
}

bytes pack(lz_method method, const bytes& input)
{
    // A new encoder for each call means the result cannot depend on earlier inputs, which is what
    // makes this overload fit for producing expected bytes.
    lz_encoder enc;
    enc.method = method;
    return pack(enc, input);
}

bytes hex(std::initializer_list<int> values) { return bytes(values.begin(), values.end()); }


// 1024 bytes in which no pair of adjacent bytes occurs twice.
bytes unique_pairs()
{
    bytes s;
    // Even positions hold values below 128 and odd ones 128 to 131, so a low-high pair can never
    // equal a high-low one. Within each kind, j decides the pair: j = 0 gives 00 80 and j = 128
    // gives 00 81.
    for (int j = 0; j < 512; ++j) {
        s.push_back(static_cast<uint8_t>(j & 127));
        s.push_back(static_cast<uint8_t>(128 + (j >> 7)));
    }
    return s;
}

// The first `count` bytes of a de Bruijn sequence of pairs: every pair once.
bytes all_pairs_once(size_t count)
{
    bytes seq;
    std::vector<int> a(3, 0);
    // The recursion fills a[1] and a[2], with p as the period of the word so far. A doubled value
    // has period 1 and adds one byte, while v followed by a larger w adds both, so the sequence
    // starts 0, 0, 1, 0, 2. In total that is 256 + 65280 = 65536 bytes, which is the largest count
    // this can serve without zero filling.
    std::function<void(int, int)> db = [&](int t, int p) {
        if (t > 2) {
            if (2 % p == 0)
                for (int j = 1; j <= p; ++j)
                    seq.push_back(static_cast<uint8_t>(a[static_cast<size_t>(j)]));
            return;
        }
        a[static_cast<size_t>(t)] = a[static_cast<size_t>(t - p)];
        db(t + 1, p);
        for (int j = a[static_cast<size_t>(t - p)] + 1; j < 256; ++j) {
            a[static_cast<size_t>(t)] = j;
            db(t + 1, t);
        }
    };
    db(1, 1);
    seq.resize(count);
    return seq;
}

struct encode_row {
    std::string name;
    bytes input;
    bytes packed;
};

std::vector<encode_row> golden_rows()
{
    // These rows fix the greedy choices byte for byte. In example 3 the last "ab" has sources 3
    // and 6 bytes back, both of length 2, and the farther one wins: 0x08 0x06. In example 4 a
    // literal and a copy of 63 cover 64 bytes, then the remaining 6 come from position 0, 64 back:
    // 0x18 0x40. A single leftover byte stays a literal, as the run of 65 shows, since a copy
    // takes two bytes.
    std::vector<encode_row> rows = {
        {"worked example 1", {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'},
         hex({0x10, 0x61, 0x62, 0x63, 0x24, 0x03})},
        {"worked example 2", repeat(0, 16), hex({0x40, 0x00, 0x3C, 0x01})},
        {"worked example 3: the farther of two equal sources",
         {'a', 'b', 'X', 'a', 'b', 'Y', 'a', 'b', 'Z'},
         hex({0x14, 0x61, 0x62, 0x58, 0x08, 0x03, 0x59, 0x08, 0x06, 0x5A})},
        {"worked example 4: a run goes on from the farthest source", repeat(0x41, 70),
         hex({0x60, 0x41, 0xFC, 0x01, 0x18, 0x40})},
        {"worked example 5", hex({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A}),
         hex({0x00, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x00, 0x49, 0x4A})},
        {"worked example 6", hex({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}),
         hex({0x00, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48})},
        {"one byte", {0x7F}, hex({0x00, 0x7F})},
        {"two equal bytes", {0x33, 0x33}, hex({0x00, 0x33, 0x33})},
        {"three equal bytes", repeat(0x33, 3), hex({0x40, 0x33, 0x08, 0x01})},
        {"a run of 65", repeat(0x33, 65), hex({0x40, 0x33, 0xFC, 0x01, 0x33})},
        {"a run of 66", repeat(0x33, 66), hex({0x60, 0x33, 0xFC, 0x01, 0x08, 0x40})},
        {"a full group, then a back-reference under flag 80",
         {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3},
         hex({0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x80, 0x0C, 0x08})},
        {"a match stopping one short of 63, then one of 63",
         [] {
             // The third block can be copied from 126 back, where it matches 62 bytes and then
             // meets 0xA0 instead of 0xA1, or from 63 back, where all 63 match. The nearer source
             // must win here, because distance only decides between equal lengths.
             bytes b;
             for (int i = 0; i < 62; ++i)
                 b.push_back(static_cast<uint8_t>(i + 1));
             bytes in = b;
             in.push_back(0xA0);
             in.insert(in.end(), b.begin(), b.end());
             in.push_back(0xA1);
             in.insert(in.end(), b.begin(), b.end());
             in.push_back(0xA1);
             return in;
         }(),
         {}},
    };
    // The packed form of that last row, item by item: 62 literals and a
    // separator, a copy of 62 from 63 back, a literal, then 63 from 63 back.
    {
        std::vector<test_item> items;
        for (int i = 0; i < 62; ++i)
            items.push_back(test_literal(static_cast<uint8_t>(i + 1)));
        items.push_back(test_literal(0xA0));
        items.push_back(test_reference(62, 63));
        items.push_back(test_literal(0xA1));
        items.push_back(test_reference(63, 63));
        // The row was added with an empty packed form, and back() finds it only while it is still
        // the last one. New rows belong before it or after this block.
        rows.back().packed = stream_of(items);
    }

    // Sources exactly 1023 and 1024 bytes back.
    bytes u = unique_pairs();
    // The input is the pair-free data followed by its own first ten bytes. At span 1023 those ten
    // are one copy from the start; at 1024 the source is out of reach of the ten-bit distance, and
    // with no other repeated pair they remain literals.
    for (size_t span : {size_t(1023), size_t(1024)}) {
        bytes in(u.begin(), u.begin() + static_cast<long>(span));
        in.insert(in.end(), u.begin(), u.begin() + 10);
        std::vector<test_item> items;
        for (size_t i = 0; i < span; ++i)
            items.push_back(test_literal(in[i]));
        if (span == 1023)
            items.push_back(test_reference(10, 1023));
        else
            for (size_t i = span; i < in.size(); ++i)
                items.push_back(test_literal(in[i]));
        rows.push_back({span == 1023 ? "a source 1023 back is used" : "a source 1024 back is not", in,
                        stream_of(items)});
    }
    return rows;
}

TEST(CodecEncode, GoldenStreamsOfBothGreedySearches)
{
    for (const encode_row& r : golden_rows()) {
        for (lz_method m : {lz_reference, lz_fast})
            EXPECT_EQ(pack(m, r.input), r.packed) << r.name << " (" << method_name(m) << ")";
        // The lz_fast run above uses the encoder's default width. This loop repeats the row with
        // each supported width forced.
        for (lz_detail::greedy_path path : fast_paths()) {
            lz_encoder enc = fast_encoder(path);
            EXPECT_EQ(pack(enc, r.input), r.packed) << r.name << " (" << lz_detail::greedy_path_name(path) << ")";
        }
    }
}

TEST(CodecEncode, NoRepeatedPairPacksToTheWorstSize)
{
    // With nothing to copy, each byte costs itself plus a flag byte for every group of eight
    // begun: 9 bytes pack to 9 + 2 = 11, and 65535 to 65535 + 8192 = 73727. The result must be the
    // same for each method, since none has a choice to make.
    for (size_t n : {size_t(1), size_t(9), size_t(1000), size_t(58254), size_t(65535)}) {
        bytes in = all_pairs_once(n);
        for (lz_method m : all_methods) {
            if (m == lz_reference && n > 1000 && slow_build)
                continue;
            lz_encoder enc;
            enc.method = m;
            ASSERT_EQ(lz_compress(enc, in.data(), n), 0);
            EXPECT_EQ(static_cast<size_t>(enc.packed_size), lz_worst_packed_size(n)) << n << method_name(m);
            lz_unpacked out;
            EXPECT_EQ(lz_decode(enc.output.data(), static_cast<size_t>(enc.packed_size), static_cast<uint32_t>(n),
                                out),
                      0);
            EXPECT_EQ(out.bytes, in);
        }
    }
    EXPECT_EQ(lz_worst_packed_size(65535), 73727u);
}

TEST(CodecEncode, EmptyInputAndUnknownMethodAreRefused)
{
    for (lz_method m : all_methods) {
        lz_encoder enc;
        enc.method = m;
        uint8_t byte = 1;
        // Packing one byte first leaves packed_size at 2, so the 0 expected after the refused call
        // shows that a failure clears the earlier result.
        ASSERT_EQ(lz_compress(enc, &byte, 1), 0);
        EXPECT_EQ(enc.packed_size, 2);
        EXPECT_EQ(lz_compress(enc, &byte, 0), 1);
        EXPECT_EQ(enc.packed_size, 0);
    }
    lz_encoder enc;
    enc.method = static_cast<lz_method>(7);
    uint8_t byte = 1;
    EXPECT_EQ(lz_compress(enc, &byte, 1), 1);
    EXPECT_EQ(enc.packed_size, 0);
}

// ---- seeded inputs of the kinds that stress a search (support/corpus.h) ----

struct sized_case {
    int kind;
    size_t n;
};

// Every kind at the sizes that matter, the largest ones lighter in slow builds.
std::vector<sized_case> stress_cases()
{
    std::vector<sized_case> cases;
    // The sizes sit around the format's limits: 8 and 9 for a group, 64 and 65 for a literal plus
    // one full copy, 1023 and 1024 for the window.
    const size_t small[] = {1, 2, 3, 8, 9, 17, 64, 65, 200, 1023, 1024, 1100, 4096};
    for (int k = 0; k < kind_count; ++k) {
        for (size_t n : small)
            cases.push_back({k, n});
        if (!slow_build || k == kind_one_value || k == kind_tiles || k == kind_mixed)
            cases.push_back({k, 58254});
        else
            cases.push_back({k, 12000});
    }
    return cases;
}

void expect_round_trip(const lz_encoder& enc, const bytes& in, const std::string& what)
{
    ASSERT_GT(enc.packed_size, 0) << what;
    ASSERT_LE(static_cast<size_t>(enc.packed_size), lz_worst_packed_size(in.size())) << what;
    lz_unpacked out;
    ASSERT_EQ(lz_decode(enc.output.data(), static_cast<size_t>(enc.packed_size), static_cast<uint32_t>(in.size()), out),
              0)
        << what;
    // The decoder must use up exactly the packed bytes, so an encoder that left an extra flag byte
    // or item at the end would fail here.
    ASSERT_EQ(out.consumed, enc.packed_size) << what;
    ASSERT_EQ(out.produced, static_cast<int32_t>(in.size())) << what;  // never passes the declared size
    ASSERT_TRUE(out.bytes == in) << what;
    ASSERT_EQ(enc.output[0] & 0x80, 0) << what;  // the first item is a literal
}

TEST(CodecEncode, RoundTripOfEveryMethod)
{
    // One encoder per method for all inputs, big and small in turn, so that
    // leftovers of an earlier run would show.
    lz_encoder enc[3];
    for (int m = 0; m < 3; ++m)
        enc[m].method = all_methods[m];
    uint64_t seed = 1;
    for (const sized_case& c : stress_cases()) {
        // The seed advances with each case, so inserting or reordering cases changes the data of
        // those that follow. The run itself is repeatable.
        bytes in = make_input(c.kind, c.n, seed++);
        for (int m = 0; m < 3; ++m) {
            if (all_methods[m] == lz_reference && slow_build && c.n > 20000)
                continue;
            ASSERT_EQ(lz_compress(enc[m], in.data(), in.size()), 0);
            expect_round_trip(enc[m], in,
                              std::string(kind_name(c.kind)) + " n=" + std::to_string(c.n) + " " +
                                  method_name(all_methods[m]));
        }
    }
}

TEST(CodecFast, SameBytesAsTheReference)
{
    // One encoder per width, reused throughout, so that what one input leaves
    // in the tables would show in the next.
    std::vector<lz_encoder> fast;
    for (lz_detail::greedy_path path : fast_paths())
        fast.push_back(fast_encoder(path));
    fast.push_back(lz_encoder{});  // the width the processor (or GMTOOL_SIMD) picks
    uint64_t seed = 1000;
    for (const sized_case& c : stress_cases()) {
        // Inputs of up to 4096 bytes are tried with four different seeds, larger ones with a
        // single seed to limit the time spent in the reference search.
        for (int variant = 0; variant < (c.n <= 4096 ? 4 : 1); ++variant) {
            bytes in = make_input(c.kind, c.n, seed++);
            bytes want = pack(lz_reference, in);
            for (lz_encoder& enc : fast)
                ASSERT_TRUE(pack(enc, in) == want)
                    << kind_name(c.kind) << " n=" << c.n << " seed " << seed - 1 << " "
                    << lz_detail::greedy_path_name(static_cast<lz_detail::greedy_path>(enc.fast_path));
        }
    }
    // Packing the same input twice gives the same bytes.
    bytes in = make_input(kind_mixed, 20000, 7);
    for (lz_encoder& enc : fast)
        EXPECT_EQ(pack(enc, in), pack(enc, in));
}

TEST(CodecFast, SameBytesOnShortInputsOverTinyAlphabets)
{
    // Every choice of tie and run boundary shows up among these.
    std::vector<lz_encoder> fast;
    for (lz_detail::greedy_path path : fast_paths())
        fast.push_back(fast_encoder(path));
    test_random rng(77);
    for (int round = 0; round < 3000; ++round) {
        size_t n = 1 + rng.below(round < 1500 ? 40 : 300);
        // One to three distinct values make nearly every position a match with many equally long
        // sources, which is where a wrong tie rule would change the bytes. An alphabet of one
        // gives a plain run.
        uint32_t alphabet = 1 + rng.below(3);
        bytes in;
        for (size_t i = 0; i < n; ++i)
            in.push_back(static_cast<uint8_t>(rng.below(alphabet)));
        bytes want = pack(lz_reference, in);
        for (lz_encoder& enc : fast)
            ASSERT_TRUE(pack(enc, in) == want) << round << " " << lz_detail::greedy_path_name(
                                                              static_cast<lz_detail::greedy_path>(enc.fast_path));
    }
}

TEST(CodecFast, SameBytesWhenPositionsNearTheEndOf32Bits)
{
    // The tables number positions from a base that grows from input to input
    // and starts again before it would overflow; inputs packed around that
    // point still give the reference's bytes.
    bytes first = make_input(kind_mixed, 5000, 41), second = make_input(kind_tiles, 9000, 42);
    bytes want_first = pack(lz_reference, first), want_second = pack(lz_reference, second);
    for (lz_detail::greedy_path path : fast_paths()) {
        // The second input needs 9000 positions, so a gap below that cannot hold it and the
        // numbering has to restart, while 20000 leaves room for it at first.
        for (int32_t gap : {0, 1, 2048, 2049, 6000, 9000, 20000}) {
            lz_encoder enc = fast_encoder(path);
            // This first pack fills the tables, so old entries are present when the base is moved.
            // The write below then relies on the table layout: 65536 pair entries with the base
            // directly after them, and it must change along with that layout.
            ASSERT_TRUE(pack(enc, first) == want_first);
            // The base slot follows the pairs' table.
            enc.pair_chains[65536] = INT32_MAX - gap;
            EXPECT_TRUE(pack(enc, second) == want_second) << "gap " << gap << " " << lz_detail::greedy_path_name(path);
            // Two more packs follow to check the state left by the restart, since stale positions
            // could spoil a later input even when the first one came out right.
            EXPECT_TRUE(pack(enc, first) == want_first) << "gap " << gap << " " << lz_detail::greedy_path_name(path);
            EXPECT_TRUE(pack(enc, second) == want_second) << "gap " << gap << " " << lz_detail::greedy_path_name(path);
        }
    }
}

TEST(CodecFast, ForcedWidthFallsBackToOneThisProcessorRuns)
{
    using lz_detail::greedy_path;
    EXPECT_TRUE(lz_detail::greedy_path_supported(lz_detail::greedy_plain));
    EXPECT_EQ(lz_detail::greedy_path_for(lz_detail::greedy_plain), lz_detail::greedy_plain);
    for (int k = 0; k < lz_detail::greedy_path_count; ++k) {
        greedy_path got = lz_detail::greedy_path_for(static_cast<greedy_path>(k));
        // The fallback may only go to an equal or lower number, so the order of the greedy_path
        // values matters. A supported width must come back unchanged.
        EXPECT_LE(got, k);
        EXPECT_TRUE(lz_detail::greedy_path_supported(got));
        if (lz_detail::greedy_path_supported(static_cast<greedy_path>(k))) {
            EXPECT_EQ(got, k);
        }
    }
    EXPECT_TRUE(lz_detail::greedy_path_supported(lz_detail::greedy_path_for(lz_detail::greedy_best)));
    EXPECT_STREQ(lz_detail::greedy_path_name(lz_detail::greedy_avx512bw), "avx512bw");
    EXPECT_STREQ(lz_detail::greedy_path_name(lz_detail::greedy_avx2), "avx2");
    EXPECT_STREQ(lz_detail::greedy_path_name(lz_detail::greedy_sse2), "sse2");
    EXPECT_STREQ(lz_detail::greedy_path_name(lz_detail::greedy_plain), "plain");
    // GMTOOL_SIMD's values.
    const std::pair<const char*, greedy_path> named[] = {
        {"avx512bw", lz_detail::greedy_avx512bw}, {"avx2", lz_detail::greedy_avx2},
        {"sse2", lz_detail::greedy_sse2},         {"plain", lz_detail::greedy_plain},
        {"", lz_detail::greedy_best},             {"AVX2", lz_detail::greedy_best},
        {"avx512", lz_detail::greedy_best},       {nullptr, lz_detail::greedy_best},
    };
    for (const auto& [name, path] : named)
        EXPECT_EQ(lz_detail::greedy_path_named(name), path) << (name ? name : "(unset)");
#if defined(__x86_64__) && !defined(GM_CODEC_PLAIN_ONLY)
    // SSE2 belongs to the base instruction set of x86-64, so there is no such processor on which
    // this may be false.
    EXPECT_TRUE(lz_detail::greedy_path_supported(lz_detail::greedy_sse2));
#endif
}

// ---- the smallest stream ----

// Fewest bytes for the input over every stream the format allows, found by
// trying at every position a literal and every back-reference length that some
// source in the window supports (a source supporting L supports every shorter
// length), with the number of items in the current group as the state.
size_t minimal_size(const bytes& in)
{
    const size_t n = in.size();
    std::vector<size_t> longest(n, 0);
    for (size_t p = 1; p < n; ++p)
        for (size_t q = p > 1023 ? p - 1023 : 0; q < p; ++q) {
            size_t len = 0;
            while (len < 63 && p + len < n && in[q + len] == in[p + len])
                ++len;
            longest[p] = std::max(longest[p], len);
        }
    // best[p][c]: fewest bytes for in[p, n) with c items in the open group.
    std::vector<std::array<size_t, 8>> best(n + 1);
    best[n].fill(0);
    // Working from the end means the cost of each possible rest is known before it is needed.
    // Position 0 is left out because its item can only be a literal.
    for (size_t p = n; p-- > 1;) {
        for (int c = 0; c < 8; ++c) {
            // The flag byte is charged to the item that opens a group. After an eighth item c
            // returns to 0, and no further flag is paid unless another item follows.
            size_t open = c == 0 ? 1 : 0;
            size_t cost = open + 1 + best[p + 1][static_cast<size_t>((c + 1) % 8)];
            // Length 1 is not tried: it would cost two bytes where a literal costs one, and both
            // fill one slot in the group.
            for (size_t len = 2; len <= longest[p]; ++len)
                cost = std::min(cost, open + 2 + best[p + len][static_cast<size_t>((c + 1) % 8)]);
            best[p][static_cast<size_t>(c)] = cost;
        }
    }
    // The leading 2 is the first flag byte and the first literal, which leaves one item in the
    // open group. For three equal bytes the rest is one copy costing 2, so the minimum is 4, the
    // same size as the golden row.
    return n == 1 ? 2 : 2 + best[1][1];
}

TEST(CodecOptimal, EqualsTheExhaustiveMinimumOnSmallInputs)
{
    lz_encoder optimal;
    optimal.method = lz_optimal;
    test_random rng(5);
    for (int round = 0; round < 400; ++round) {
        // Inputs of 1 to 16 bytes over two or three values are small enough for hundreds of
        // rounds, yet repeat often enough to offer competing ways to split them.
        size_t n = 1 + rng.below(16);
        uint32_t alphabet = 2 + rng.below(2);
        bytes in;
        for (size_t i = 0; i < n; ++i)
            in.push_back(static_cast<uint8_t>(rng.below(alphabet)));
        ASSERT_EQ(lz_compress(optimal, in.data(), n), 0);
        ASSERT_EQ(static_cast<size_t>(optimal.packed_size), minimal_size(in)) << round;
        expect_round_trip(optimal, in, "round " + std::to_string(round));
    }
}

TEST(CodecOptimal, EqualsTheExhaustiveMinimumOnLongerInputs)
{
    // Runs past 63, the window's edge and long periods come in here.
    lz_encoder optimal;
    optimal.method = lz_optimal;
    uint64_t seed = 300;
    for (int k = 0; k < kind_count; ++k)
        for (size_t n : {size_t(700), size_t(slow_build ? 1100 : 4000)}) {
            bytes in = make_input(k, n, seed++);
            ASSERT_EQ(lz_compress(optimal, in.data(), n), 0);
            EXPECT_EQ(static_cast<size_t>(optimal.packed_size), minimal_size(in)) << kind_name(k) << " n=" << n;
        }
}

TEST(CodecOptimal, NeverLargerThanGreedy)
{
    lz_encoder optimal, greedy;
    optimal.method = lz_optimal;
    uint64_t seed = 2000;
    size_t greedy_total = 0, optimal_total = 0;
    for (const sized_case& c : stress_cases()) {
        bytes in = make_input(c.kind, c.n, seed++);
        ASSERT_EQ(lz_compress(optimal, in.data(), in.size()), 0);
        ASSERT_EQ(lz_compress(greedy, in.data(), in.size()), 0);
        // Greedy takes the longest match at each step, which can spoil a better one just after it.
        // The optimal size may equal the greedy one on a given input but never exceed it, and the
        // totals below must show a real gain.
        ASSERT_LE(optimal.packed_size, greedy.packed_size) << kind_name(c.kind) << " n=" << c.n;
        greedy_total += static_cast<size_t>(greedy.packed_size);
        optimal_total += static_cast<size_t>(optimal.packed_size);
    }
    EXPECT_LT(optimal_total, greedy_total);  // the mix holds inputs where look-ahead pays
}

}  // namespace

/*
 * Checks lz_decode in two ways: against hand-written streams with known results, and against
 * plain_decode, a slow decoder that serves as the model for generated streams. The hand-written
 * rows go through expect_decodes, which runs most of them a second time with padding behind; the
 * generated ones are compared on status, bytes consumed and bytes produced. Failing streams are
 * held to the same detail as good ones, so the output and read position at the point of failure
 * are part of the contract. Several tests reuse one lz_unpacked across calls, which makes
 * leftovers from an earlier call visible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "codec/lz.h"
#include "codec/lz_test_support.h"
#include "support/synthetic_rom.h"

namespace {

// One stream and everything lz_decode must report for it. The result is the return value, 0 or 1,
// while status says why decoding stopped. Flag bytes count as consumed, and produced holds what
// was written before the stop even when the stream is bad.
struct decode_row {
    const char* name;
    bytes stream;
    uint32_t declared;
    int result;
    int status;
    bytes produced;
    int32_t consumed;
};

bytes concat(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Also with bytes behind the stream, which must change nothing but send the
// decoder its fast ways instead of the ones near the stream's end.
void expect_decodes(const decode_row& r)
{
    bytes padded = concat(r.stream, repeat(0xEE, 48));
    const bytes* streams[] = {&r.stream, &padded};
    for (const bytes* stream : streams) {
        // A truncated stream would read the padding as further items and end differently, so it is
        // only tried at its exact size.
        if (stream == &padded && r.status == lz_stream_truncated)
            continue;
        const char* how = stream == &padded ? " (padded)" : "";
        lz_unpacked out;
        EXPECT_EQ(lz_decode(stream->data(), stream->size(), r.declared, out), r.result) << r.name << how;
        EXPECT_EQ(out.status, r.status) << r.name << how;
        EXPECT_EQ(out.bytes, r.produced) << r.name << how;
        EXPECT_EQ(out.produced, static_cast<int32_t>(r.produced.size())) << r.name << how;
        EXPECT_EQ(out.consumed, r.consumed) << r.name << how;
    }
}

TEST(CodecDecode, GoldenStreams)
{
    // In the first row, flag 0x20 is binary 00100000: two literals, a copy, a literal. The copy
    // 0x18 0x02 has length 0x18 >> 2 = 6 and distance 2, so AB grows to ABABABAB before the final
    // C makes nine bytes. In the second, eight literals plus a copy of 3 give 11 bytes for a
    // declared 10, because the size is only tested between items.
    const decode_row rows[] = {
        {"worked example 1", {0x20, 0x41, 0x42, 0x18, 0x02, 0x43}, 9, 0, lz_decoded,
         {0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x43}, 6},
        {"worked example 2: a copy crossing the declared size is copied whole",
         {0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x80, 0x0C, 0x01}, 10, 0, lz_decoded,
         {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x68, 0x68, 0x68}, 12},
        {"a literal reaching the declared size ends it; the rest is not read",
         {0x00, 0x41, 0x42, 0x43}, 2, 0, lz_decoded, {0x41, 0x42}, 3},
        {"the eighth item ends it: no further flag byte",
         {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF}, 8, 0, lz_decoded, {1, 2, 3, 4, 5, 6, 7, 8}, 9},
        {"length 0 counts two bytes, adds nothing, any distance",
         {0x50, 0x41, 0x00, 0x00, 0x42, 0x03, 0xFF, 0x43}, 2, 0, lz_decoded, {0x41, 0x42}, 5},
        {"after length 0 the group goes on", {0x40, 0x41, 0x00, 0x07, 0x42}, 2, 0, lz_decoded, {0x41, 0x42}, 5},
        {"declared size 0 met by a first item of length 0", {0x80, 0x00, 0x05, 0x41}, 0, 0, lz_decoded, {}, 3},
        {"distance 1, length 63", {0x40, 0x41, 0xFC, 0x01}, 64, 0, lz_decoded, repeat(0x41, 64), 4},
        {"declared size 0 still decodes the first item", {0x00, 0x41, 0x42}, 0, 0, lz_decoded, {0x41}, 2},
        {"declared size 0, the first item a copy of nothing", {0x80, 0x08, 0x01, 0x41}, 0, 1, lz_bad_distance,
         {}, 3},
    };
    for (const decode_row& r : rows)
        expect_decodes(r);
}

TEST(CodecDecode, LongestDistanceAndLargestDeclaredSize)
{
    // 1023 distinct-enough literals, then 63 bytes copied from 1023 back.
    std::vector<test_item> items;
    bytes expected;
    for (int i = 0; i < 1023; ++i) {
        items.push_back(test_literal(static_cast<uint8_t>(i * 7 + (i >> 8))));
        expected.push_back(static_cast<uint8_t>(i * 7 + (i >> 8)));
    }
    // With exactly 1023 bytes written, this distance reaches the very first one, so the copy
    // repeats expected[0] to expected[62]. It is also the largest value the ten distance bits can
    // hold.
    items.push_back(test_reference(63, 1023));
    for (int i = 0; i < 63; ++i)
        expected.push_back(expected[static_cast<size_t>(i)]);
    bytes stream = stream_of(items);
    expect_decodes({"distance 1023", stream, static_cast<uint32_t>(expected.size()), 0, lz_decoded, expected,
                    static_cast<int32_t>(stream.size())});

    // Declared 65535 with a last copy of 63 starting at 65534: 62 more bytes.
    items = {test_literal(0x11)};
    int32_t produced = 1;
    // Starting from one literal, 1040 full copies bring the output to 1 + 1040 * 63 = 65521 bytes.
    // The next copy adds the missing 13 to reach 65534, still one below the declared size, so the
    // decoder must take one more item and ends at 65597.
    while (produced + 63 <= 65534) {
        items.push_back(test_reference(63, 1));
        produced += 63;
    }
    items.push_back(test_reference(65534 - produced, 1));
    items.push_back(test_reference(63, 1));
    // The three extra bytes are left out of the expected consumed count, because decoding stops at
    // the item that reaches the declared size.
    stream = concat(stream_of(items), {0xEE, 0xEE, 0xEE});
    expect_decodes({"declared 65535", stream, 65535, 0, lz_decoded, repeat(0x11, 65535 + 62),
                    static_cast<int32_t>(stream.size() - 3)});
}

TEST(CodecDecode, DamagedStreams)
{
    // Two full groups, 18 bytes of stream. The row that uses them adds flag 0x40, literal 17 and
    // the copy 0x08 0x12, whose distance of 18 is one more than the 17 bytes written. The copy's
    // two bytes still count as consumed, hence 18 + 4 = 22.
    bytes literals16 = {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 9, 10, 11, 12, 13, 14, 15, 16};
    const decode_row rows[] = {
        {"distance 0", {0x40, 0x41, 0x04, 0x00, 0x42}, 5, 1, lz_bad_distance, {0x41}, 4},
        {"distance beyond the output", {0x40, 0x41, 0x08, 0x02, 0x42}, 5, 1, lz_bad_distance, {0x41}, 4},
        {"distance 1023 with 1 byte produced", {0x40, 0x41, 0x0B, 0xFF}, 5, 1, lz_bad_distance, {0x41}, 4},
        {"bad distance with a long stream behind",
         concat(literals16, concat({0x40, 17, 0x08, 18}, repeat(0x55, 40))), 100, 1, lz_bad_distance,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 22},
        {"empty stream", {}, 4, 1, lz_stream_truncated, {}, 0},
        {"a flag byte and nothing else", {0x00}, 4, 1, lz_stream_truncated, {}, 1},
        {"a literal missing", {0x00, 0x41}, 4, 1, lz_stream_truncated, {0x41}, 2},
        {"half a back-reference", {0x40, 0x41, 0x08}, 4, 1, lz_stream_truncated, {0x41}, 3},
        {"the next group's flag byte missing", {0x00, 1, 2, 3, 4, 5, 6, 7, 8}, 9, 1, lz_stream_truncated,
         {1, 2, 3, 4, 5, 6, 7, 8}, 9},
    };
    for (const decode_row& r : rows)
        expect_decodes(r);

    lz_unpacked out;
    uint8_t byte = 0;
    // A declared size above the limit is refused before the stream is looked at, so nothing is
    // consumed.
    EXPECT_EQ(lz_decode(&byte, 1, lz_max_declared_size + 1, out), 1);
    EXPECT_EQ(out.status, lz_size_too_large);
    EXPECT_EQ(out.consumed, 0);
}

// The format's steps, one byte at a time, as plainly as they can be written.
int plain_decode(const bytes& s, uint32_t declared, bytes& out, int32_t& consumed)
{
    // This model returns the status itself, where lz_decode returns 0 or 1 and puts the status in
    // its output. Callers that compare return values have to translate.
    size_t pos = 0;
    out.clear();
    for (;;) {
        // A flag byte is only looked for when another item is needed. Running out here means the
        // declared size was not reached, so it is truncation even if the last group was complete.
        if (pos >= s.size()) {
            consumed = static_cast<int32_t>(pos);
            return lz_stream_truncated;
        }
        unsigned flag = s[pos++];
        // Items follow the flag bits from the highest down. The shift brings the next one to 0x80,
        // and the bits pushed above it are masked off by the test.
        for (int item = 0; item < 8; ++item, flag <<= 1) {
            if (flag & 0x80) {
                if (pos + 2 > s.size()) {
                    consumed = static_cast<int32_t>(s.size());
                    return lz_stream_truncated;
                }
                // The first byte holds six bits of length and the top two bits of the distance;
                // the second byte holds the rest. For 0x0B 0xFF that gives length 2 and distance
                // 1023.
                unsigned len = s[pos] >> 2, dist = (s[pos] & 3u) << 8 | s[pos + 1];
                pos += 2;
                // The position has already moved past both bytes, so a refused copy counts as
                // consumed. Length 0 skips the distance check because it reads nothing.
                if (len > 0 && (dist == 0 || dist > out.size())) {
                    consumed = static_cast<int32_t>(pos);
                    return lz_bad_distance;
                }
                // The output grows with each step, so a distance shorter than the length picks up
                // bytes this same copy has just written. Distance 1 repeats the last byte.
                for (unsigned k = 0; k < len; ++k)
                    out.push_back(out[out.size() - dist]);
            } else {
                if (pos >= s.size()) {
                    consumed = static_cast<int32_t>(pos);
                    return lz_stream_truncated;
                }
                out.push_back(s[pos++]);
            }
            // Testing after the item, not before it, is why a declared size of 0 still decodes one
            // item and why a copy may run past the declared size.
            if (out.size() >= declared) {
                consumed = static_cast<int32_t>(pos);
                return lz_decoded;
            }
        }
    }
}

TEST(CodecDecode, AgreesWithPlainStepsOnRandomStreams)
{
    // Short streams stay near both ends; long ones with large declared sizes
    // spend most groups far from them, where items are not checked one by one.
    struct shape {
        uint32_t most_items;
        uint32_t most_declared;
        int rounds;
    };
    const shape shapes[] = {{120, 2000, 3000}, {3000, 40000, 300}};
    test_random rng(31);
    lz_unpacked out;  // reused: a second call must not see the first one's bytes
    for (const shape& sh : shapes)
        for (int round = 0; round < sh.rounds; ++round) {
            // Flag bytes biased by round so that runs of literals, of copies, and
            // short distances (mostly valid) all show up; now and then a distance
            // 0 or a long one early on damages the stream.
            bytes s;
            size_t items = 1 + rng.below(sh.most_items);
            // Mode 0 draws random flags, mode 1 gives literals only and mode 2 copies only. In any
            // mode about one group in four gets random flags instead, which breaks up the long
            // runs.
            int mode = round % 3;
            while (items > 0) {
                uint8_t flag = mode == 0 ? static_cast<uint8_t>(rng.next()) : mode == 1 ? 0 : 0xFF;
                if (rng.below(4) == 0)
                    flag = static_cast<uint8_t>(rng.next());
                s.push_back(flag);
                for (int b = 0; b < 8 && items > 0; ++b, --items) {
                    if (flag & (0x80 >> b)) {
                        // Seven times in eight the distance lies between 1 and 12, which is soon
                        // valid; otherwise it can be up to 1023 and may reach before the start of
                        // the output.
                        unsigned len = rng.below(64), dist = 1 + rng.below(rng.below(8) == 0 ? 1023 : 12);
                        if (rng.below(2000) == 0)
                            dist = 0;
                        s.push_back(static_cast<uint8_t>(len << 2 | dist >> 8));
                        s.push_back(static_cast<uint8_t>(dist));
                    } else {
                        s.push_back(static_cast<uint8_t>(rng.next()));
                    }
                }
            }
            // About a third of the streams are cut at a random byte, possibly down to nothing. The
            // declared size below is drawn independently of the content, so complete and truncated
            // endings both turn up.
            if (rng.below(3) == 0)
                s.resize(rng.below(static_cast<uint32_t>(s.size()) + 1));
            uint32_t declared = rng.below(sh.most_declared);

            bytes want;
            int32_t want_consumed = 0;
            int want_status = plain_decode(s, declared, want, want_consumed);
            int result = lz_decode(s.data(), s.size(), declared, out);
            ASSERT_EQ(out.status, want_status) << round;
            ASSERT_EQ(result, want_status == lz_decoded ? 0 : 1) << round;
            ASSERT_EQ(out.consumed, want_consumed) << round;
            ASSERT_EQ(out.bytes, want) << round;
            ASSERT_EQ(out.produced, static_cast<int32_t>(want.size())) << round;
        }
}

// A failed ASSERT here leaves only this helper, not the test that called it, so the caller's loops
// carry on. The text in what must therefore identify the case by itself.
void expect_plain(const bytes& s, uint32_t declared, lz_unpacked& out, const std::string& what)
{
    bytes want;
    int32_t want_consumed = 0;
    int want_status = plain_decode(s, declared, want, want_consumed);
    lz_decode(s.data(), s.size(), declared, out);
    ASSERT_EQ(out.status, want_status) << what;
    ASSERT_EQ(out.consumed, want_consumed) << what;
    ASSERT_EQ(out.bytes, want) << what;
}

TEST(CodecDecode, EveryShortDistanceAndLength)
{
    // Two copies at every place in a group, near the start (where distances
    // are checked against the output) and past 1023 bytes, with plenty of
    // items behind so that no end is near.
    const size_t prefixes[] = {40, 41, 42, 43, 44, 45, 46, 47, 1030, 1035};
    lz_unpacked out;
    for (size_t prefix : prefixes) {
        std::vector<int> dists;
        for (int d = 1; d <= 40; ++d)
            dists.push_back(d);
        for (int d : {63, 64, 100, 1023})
            if (static_cast<size_t>(d) <= prefix)
                dists.push_back(d);
        for (int dist : dists)
            for (int len = 0; len <= lz_max_match; ++len) {
                std::vector<test_item> items;
                for (size_t i = 0; i < prefix; ++i)
                    items.push_back(test_literal(static_cast<uint8_t>(i * 37 + i / 7)));
                items.push_back(test_reference(len, dist));
                items.push_back(test_reference(len, dist));
                for (int i = 0; i < 100; ++i)
                    items.push_back(test_literal(static_cast<uint8_t>(i)));
                bytes s = stream_of(items);
                // This is the exact output size, so decoding ends on the last literal: a prefix of
                // 40 with length 63 gives 40 + 126 + 100 = 266.
                uint32_t declared = static_cast<uint32_t>(prefix + 2 * static_cast<size_t>(len) + 100);
                expect_plain(s, declared, out,
                             "prefix " + std::to_string(prefix) + " dist " + std::to_string(dist) + " len " +
                                 std::to_string(len));
            }
    }
}

TEST(CodecDecode, EveryPrefixOfAStream)
{
    // A valid stream of varied groups cut at every byte, each cut in a buffer
    // of exactly its size, so that a read past it shows under the sanitizers.
    test_random rng(77);
    std::vector<test_item> items;
    size_t produced = 0;
    for (int group = 0; group < 60; ++group) {
        uint32_t kind = rng.below(4);  // all copies, all literals, or mixed
        for (int i = 0; i < 8; ++i) {
            bool copy = produced > 0 && (kind == 0 || (kind > 1 && rng.below(2) == 0));
            if (!copy) {
                items.push_back(test_literal(static_cast<uint8_t>(rng.next())));
                ++produced;
                continue;
            }
            // The distance is capped by what has been produced, which keeps each copy valid until
            // the stream is cut. About two thirds of the copies stay within 40 bytes, the others
            // may use the whole window.
            uint32_t reach = static_cast<uint32_t>(std::min<size_t>(produced, rng.below(3) ? 40 : 1023));
            int len = static_cast<int>(rng.below(64));
            items.push_back(test_reference(len, static_cast<int>(1 + rng.below(reach))));
            produced += static_cast<size_t>(len);
        }
    }
    bytes s = stream_of(items);
    lz_unpacked out;
    for (size_t n = 0; n <= s.size(); ++n) {
        bytes cut(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
        // The first size is 100 more than the whole stream yields, so each cut must end as
        // truncated. The second is half the yield, so longer cuts finish normally and leave the
        // tail unread.
        for (uint32_t declared : {static_cast<uint32_t>(produced + 100), static_cast<uint32_t>(produced / 2)})
            expect_plain(cut, declared, out, "cut " + std::to_string(n) + " declared " + std::to_string(declared));
    }
}

}  // namespace

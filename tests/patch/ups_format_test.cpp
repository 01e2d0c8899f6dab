// UPS on buffers: a patch worked out by hand byte for byte, round trips over
// a table of pairs, and every refusal with what it names.
#include <gtest/gtest.h>

#include <cstring>

#include "patch/checksums.h"
#include "patch/patch.h"
#include "patch/ups.h"
#include "support/synthetic_rom.h"
#include "support/test_files.h"

namespace {

// Checks the UPS maker and applier against bytes derived by hand, against each other, and against
// patches built to fail. with_footer gives even a malformed body a matching patch checksum, so the
// refusal tests get past that check to the fault they are about. The tests share helpers but no
// state: each seeds or spells out its own data.
bytes of_text(const char* text) { return bytes(text, text + std::strlen(text)); }

// Each byte is the low eight bits of one draw, so a draw added earlier in a test changes all the
// data after it.
bytes random_bytes(test_random& random, size_t count)
{
    bytes data(count);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random.next());
    return data;
}

// Least significant byte first, the footer's order: 0x68DCB61C goes out as 1C B6 DC 68.
void put_le32(bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// body + the CRC32 of source and target given + the patch's own.
bytes with_footer(bytes body, uint32_t source_crc, uint32_t target_crc)
{
    // The last CRC32 covers the body and both CRC32s before it, so it has to be computed after
    // they are appended.
    put_le32(body, source_crc);
    put_le32(body, target_crc);
    put_le32(body, crc32_of(body.data(), body.size()));
    return body;
}

ups_status apply(const bytes& patch, const bytes& source, bytes& target, ups_details& details)
{
    return apply_ups_patch(patch.data(), patch.size(), source.data(), source.size(), largest_patch_result, target,
                           details);
}

TEST(UpsFormat, WorkedExampleByteForByte)
{
    // One byte changed, two appended: a hunk two bytes in, then one four
    // bytes after its closing zero, XORed with the zeros past the source.
    bytes source = of_text("ABCDEFGH");
    bytes target = of_text("ABxDEFGHIJ");
    // Sizes 8 and 10 are 0x88 and 0x8A; the high bit ends a number. 0x82 skips two bytes and 0x3B
    // is 'C' ^ 'x'. The closing zero also uses up the unchanged 'D' at 3, so the next distance
    // counts from 4 and 0x84 lands on 8. 'I' and 'J' appear as themselves, being XORed with zero.
    const bytes expected = {0x55, 0x50, 0x53, 0x31, 0x88, 0x8A, 0x82, 0x3B, 0x00, 0x84, 0x49, 0x4A, 0x00,
                            0x1C, 0xB6, 0xDC, 0x68, 0x2E, 0x22, 0xB9, 0xEA, 0xB1, 0xF6, 0x25, 0xDC};
    bytes patch;
    ASSERT_TRUE(make_ups_patch(source.data(), source.size(), target.data(), target.size(), patch));
    EXPECT_EQ(patch, expected);
    bytes result;
    ups_details details;
    // Applies the hand-made bytes, not the maker's, so an error common to maker and applier cannot
    // cancel out.
    ASSERT_EQ(apply(expected, source, result, details), ups_status::applied);
    EXPECT_EQ(result, target);

    // Distances of two bytes, and a shorter result: the source's tail is cut.
    bytes long_source(300, 0x11);
    bytes long_target(long_source.begin(), long_source.begin() + 250);
    long_target[200] = 0x10;
    // Low seven bits come first, and each further digit counts one more than it says: 300 is 0x2C,
    // 0x81, as 44 + (1 + 1) * 128. Likewise 250 is 0x7A, 0x80 and the distance 200 is 0x48, 0x80.
    // Nothing is written for source bytes 250 to 299; the target size alone drops them.
    bytes body = {'U', 'P', 'S', '1', 0x2C, 0x81, 0x7A, 0x80, 0x48, 0x80, 0x01, 0x00};
    bytes made;
    ASSERT_TRUE(make_ups_patch(long_source.data(), long_source.size(), long_target.data(), long_target.size(), made));
    EXPECT_EQ(made, with_footer(body, crc32_of(long_source.data(), long_source.size()),
                                crc32_of(long_target.data(), long_target.size())));
    ASSERT_EQ(apply(made, long_source, result, details), ups_status::applied);
    EXPECT_EQ(result, long_target);
}

TEST(UpsFormat, RoundTripsOfATableOfPairs)
{
    test_random random(32);
    bytes base = random_bytes(random, 100000);
    bytes scattered = base;
    // Adding 1 keeps the XOR value from being zero, which would leave the byte unchanged.
    for (int i = 0; i < 200; ++i)
        scattered[random.below(scattered.size())] ^= static_cast<uint8_t>(1 + random.below(255));
    bytes grown = base;
    grown.resize(base.size() + 40000, 0);
    // The zeros around this byte match what is assumed past the source's end, so only the 7 needs
    // a hunk; the recorded target size accounts for the rest of the growth.
    grown[120000] = 7;
    bytes shrunk(base.begin(), base.begin() + 60000);
    shrunk[100] ^= 0xFF;
    bytes all_changed = base;
    // b ^ ~b is 0xFF everywhere, so no zero turns up inside the data and one hunk runs to the
    // target's end.
    for (uint8_t& b : all_changed)
        b = static_cast<uint8_t>(~b);
    struct pair {
        const char* name;
        bytes source;
        bytes target;
    } pairs[] = {
        {"scattered", base, scattered}, {"grown", base, grown},          {"shrunk", base, shrunk},
        {"identical", base, base},      {"every byte", base, all_changed}, {"empty source", {}, shrunk},
        {"empty target", base, {}},     {"both empty", {}, {}},
    };
    for (const pair& p : pairs) {
        SCOPED_TRACE(p.name);
        bytes patch;
        ASSERT_TRUE(make_ups_patch(p.source.data(), p.source.size(), p.target.data(), p.target.size(), patch));
        bytes result;
        ups_details details;
        ASSERT_EQ(apply(patch, p.source, result, details), ups_status::applied);
        EXPECT_EQ(result, p.target);
        ups_details footer;
        ASSERT_TRUE(read_ups_footer(patch.data(), patch.size(), footer));
        EXPECT_EQ(footer.expected_source_crc, crc32_of(p.source.data(), p.source.size()));
        EXPECT_EQ(footer.expected_target_crc, crc32_of(p.target.data(), p.target.size()));
        EXPECT_EQ(footer.target_size, p.target.size());
    }
}

TEST(UpsFormat, RefusalsNameTheirCause)
{
    bytes source = of_text("ABCDEFGH");
    bytes target = of_text("ABxDEFGHIJ");
    bytes good;
    ASSERT_TRUE(make_ups_patch(source.data(), source.size(), target.data(), target.size(), good));
    uint32_t source_crc = crc32_of(source.data(), source.size());
    uint32_t target_crc = crc32_of(target.data(), target.size());
    bytes changed_byte = good;
    // Byte 7 is the XOR byte 0x3B. The footer is not recomputed, so the patch's own CRC32 no
    // longer fits.
    changed_byte[7] ^= 1;
    // Distance 10 from position 0 lands past the source's 8 bytes and the target's 10.
    bytes hunk_past_end = with_footer({'U', 'P', 'S', '1', 0x88, 0x8A, 0x8A, 0x01, 0x00}, source_crc, target_crc);
    bytes hunk_without_end = with_footer({'U', 'P', 'S', '1', 0x88, 0x8A, 0x82, 0x3B}, source_crc, target_crc);
    // 0x02 has no end bit, so the number goes on. The source CRC32's first bytes are 0x1C and
    // 0xB6, and 0xB6 has the bit: a reader not stopped at the footer would take all three for a
    // distance.
    bytes number_into_footer = with_footer({'U', 'P', 'S', '1', 0x88, 0x8A, 0x02}, source_crc, target_crc);
    // 0x3C turns 'C' into 0x7F instead of 'x'. The hunks are well formed and the patch's CRC32
    // fits, so only the result's CRC32 can tell.
    bytes wrong_result = with_footer({'U', 'P', 'S', '1', 0x88, 0x8A, 0x82, 0x3C, 0x00, 0x84, 0x49, 0x4A, 0x00},
                                     source_crc, target_crc);
    bytes huge = {'U', 'P', 'S', '1', 0x88};
    append_bps_number(huge, uint64_t{1} << 40);
    huge = with_footer(huge, source_crc, target_crc);
    bytes overflowing = {'U', 'P', 'S', '1'};
    // Twelve digits of seven bits are 84 bits, more than a 64-bit size holds. The 0x80 ends the
    // number, so it is refused for its value, not for being cut short.
    overflowing.insert(overflowing.end(), 12, 0x7F);
    overflowing.push_back(0x80);
    overflowing = with_footer(overflowing, source_crc, target_crc);
    struct refusal {
        const char* name;
        bytes patch;
        bytes source;
        ups_status status;
    } cases[] = {
        {"cut by a byte", bytes(good.begin(), good.end() - 1), source, ups_status::checksum_wrong},
        {"shorter than any patch", bytes(good.begin(), good.begin() + 10), source, ups_status::checksum_wrong},
        {"a byte changed", changed_byte, source, ups_status::checksum_wrong},
        {"hunk past both sizes", hunk_past_end, source, ups_status::bad_hunk},
        {"hunk without its zero", hunk_without_end, source, ups_status::bad_hunk},
        {"number running into the footer", number_into_footer, source, ups_status::bad_hunk},
        {"size that overflows", overflowing, source, ups_status::bad_hunk},
        {"another source", good, of_text("ABCDEFGX"), ups_status::other_source},
        {"another size", good, of_text("ABCDEFG"), ups_status::other_source},
        {"already applied", good, target, ups_status::already_applied},
        {"result not the one recorded", wrong_result, source, ups_status::result_mismatch},
        {"result too large", huge, source, ups_status::result_too_large},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand, so the emptiness checked below shows that a refusal clears the
        // target.
        bytes result = {1, 2, 3};
        ups_details details;
        EXPECT_EQ(apply(c.patch, c.source, result, details), c.status);
        EXPECT_TRUE(result.empty());
    }
    bytes result;
    ups_details details;
    ASSERT_EQ(apply(hunk_past_end, source, result, details), ups_status::bad_hunk);
    // Four magic bytes and two one-byte sizes put the hunk at offset 6 of the patch.
    EXPECT_EQ(details.hunk_at, 6u);
    ASSERT_EQ(apply(good, of_text("ABCDEFGX"), result, details), ups_status::other_source);
    EXPECT_EQ(details.expected_source_crc, source_crc);
    EXPECT_EQ(details.found_source_crc, crc32_of(reinterpret_cast<const uint8_t*>("ABCDEFGX"), 8));
}

}  // namespace

// BPS and IPS on buffers: round trips over a table of pairs, patches worked
// out by hand for the formats' corners, and the digests against known values.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "patch/checksums.h"
#include "patch/patch.h"
#include "patch/patch_formats.h"
#include "patch/patch_texts.h"
#include "support/synthetic_rom.h"
#include "support/test_files.h"

namespace {

// Each byte is the low eight bits of one draw, so a call moves the caller's generator on by
// `count` draws.
bytes random_bytes(test_random& random, size_t count)
{
    bytes data(count);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random.next());
    return data;
}

// The size limit shows that the encoder finds copies and runs; a patch made of literals alone
// would pass the round trip too.
struct patch_pair {
    const char* name;
    bytes source;
    bytes target;
    size_t bps_most;  // the largest BPS patch that is acceptable for the pair
};

// One generator serves the whole table, so a draw added or moved here changes the data of the
// pairs after it.
std::vector<patch_pair> pair_table()
{
    test_random random(20);
    std::vector<patch_pair> pairs;
    bytes base = random_bytes(random, 200000);

    bytes scattered = base;
    // A position drawn twice gets its old byte back, so at most 50 bytes differ.
    for (int i = 0; i < 50; ++i)
        scattered[random.below(scattered.size())] ^= 0x5A;
    pairs.push_back({"scattered", base, scattered, 50 * 8});

    // Three blocks moved around: each costs a few bytes, not its length.
    bytes moved(base.begin() + 120000, base.end());
    moved.insert(moved.end(), base.begin() + 40000, base.begin() + 120000);
    moved.insert(moved.end(), base.begin(), base.begin() + 40000);
    pairs.push_back({"moved blocks", base, moved, 64});

    bytes grown = base;
    bytes extra = random_bytes(random, 3000);
    // The random bytes have to be stored as literals, which leaves 64 bytes for everything else;
    // the 70000 zeros must therefore be coded as a run.
    grown.insert(grown.begin() + 1000, extra.begin(), extra.end());
    grown.resize(grown.size() + 70000, 0);  // zero padding as a grown ROM gets
    pairs.push_back({"growth", base, grown, 3000 + 64});

    bytes shrunk(base.begin(), base.begin() + 150000);
    shrunk.erase(shrunk.begin() + 5000, shrunk.begin() + 9000);
    pairs.push_back({"shrinking", base, shrunk, 64});

    pairs.push_back({"identical", base, base, 40});
    pairs.push_back({"empty source", {}, bytes(base.begin(), base.begin() + 3000), 3000 + 40});
    pairs.push_back({"empty target", base, {}, 40});
    pairs.push_back({"both empty", {}, {}, 40});

    // A stretch repeated from earlier in the target, and long runs.
    bytes repeated = base;
    std::copy(base.begin() + 10, base.begin() + 5010, repeated.begin() + 100000);
    std::fill(repeated.begin() + 150000, repeated.begin() + 190000, 0xEE);
    pairs.push_back({"target copies and runs", base, repeated, 64});

    bytes header_source = with_copier_header(make_image(0x10000));
    bytes header_target = header_source;
    // The header counts as ordinary data on both sides: a result without it would not equal the
    // target.
    header_target[0x8123] = 0x42;
    pairs.push_back({"copier header kept", header_source, header_target, 40});
    return pairs;
}

TEST(PatchFormats, RoundTripsOfEveryPairInEveryFormat)
{
    for (const patch_pair& pair : pair_table()) {
        SCOPED_TRACE(pair.name);
        for (const patch_format_row& row : patch_formats) {
            SCOPED_TRACE(row.name);
            if (row.make == nullptr)
                continue;  // applied only (VCDIFF: its own tests, and xdelta3's patches)
            bytes patch;
            ASSERT_EQ(row.make(pair.source.data(), pair.source.size(), pair.target.data(), pair.target.size(), patch),
                      patch_made);
            EXPECT_EQ(patch_format_of_magic(patch.data(), patch.size()), &row);
            bytes result;
            patch_apply_details details;
            ASSERT_EQ(apply_patch(patch.data(), patch.size(), pair.source.data(), pair.source.size(), result, details),
                      patch_applied);
            EXPECT_TRUE(result == pair.target);
            EXPECT_EQ(details.format, row.format);
            if (row.format == patch_bps) {
                EXPECT_LE(patch.size(), pair.bps_most);
            }
        }
    }
}

// Every format has its row, and the table's magics and extensions tell each
// one apart, so a patch never goes to another format's applier.
TEST(PatchFormats, TableTellsEveryFormatByMagicAndExtension)
{
    for (patch_format format : {patch_bps, patch_ips, patch_ups, patch_vcdiff})
        EXPECT_EQ(patch_format_info(format).format, format);
    ASSERT_EQ(patch_format_count, 4u);
    EXPECT_STREQ(patch_formats[0].name, "BPS");  // the default: the format to publish
    for (const patch_format_row& row : patch_formats) {
        SCOPED_TRACE(row.name);
        std::string upper = std::string("ROM.") + row.extension;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(patch_format_of_path((std::string("dir/x.") + row.extension).c_str()), &row);
        EXPECT_EQ(patch_format_of_path(upper.c_str()), &row);
        EXPECT_EQ(patch_format_of_path((std::string("x") + row.extension).c_str()), nullptr);
        EXPECT_EQ(patch_format_of_path((std::string("x.") + row.extension + ".sfc").c_str()), nullptr);
        bytes magic(row.magic, row.magic + row.magic_size);
        EXPECT_EQ(patch_format_of_magic(magic.data(), magic.size()), &row);
        EXPECT_EQ(patch_format_of_magic(magic.data(), magic.size() - 1), nullptr);
        for (const patch_format_row& other : patch_formats)
            if (&other != &row) {
                EXPECT_STRNE(other.extension, row.extension);
                if (other.option != nullptr && row.option != nullptr) {
                    EXPECT_STRNE(other.option, row.option);
                }
            }
    }
    // Only a format that is only applied has no option and no maker.
    for (const patch_format_row& row : patch_formats)
        EXPECT_EQ(row.option == nullptr, row.make == nullptr) << row.name;
    EXPECT_EQ(patch_extension_list("*.", ";"), "*.bps;*.ups;*.ips;*.xdelta");
    EXPECT_EQ(patch_format_names(), "BPS, UPS, IPS nem xdelta (VCDIFF)");
}

TEST(PatchFormats, BpsNumbersOfOneTwoThreeAndFourBytes)
{
    // Each byte holds seven bits, lowest first, with bit 7 set on the last, and one is subtracted
    // before each further byte. So 128 gives 0x00, then 128 >> 7 = 1, less 1 = 0, written as 0x80.
    // The cases lie on both sides of each change in length.
    struct number_case {
        uint64_t value;
        bytes encoded;
    } cases[] = {
        {0, {0x80}},
        {1, {0x81}},
        {127, {0xFF}},
        {128, {0x00, 0x80}},
        {16511, {0x7F, 0xFF}},
        {16512, {0x00, 0x00, 0x80}},
        {2113663, {0x7F, 0x7F, 0xFF}},
        {2113664, {0x00, 0x00, 0x00, 0x80}},
        {UINT64_MAX, {}},
    };
    for (const number_case& c : cases) {
        bytes out;
        append_bps_number(out, c.value);
        if (!c.encoded.empty()) {
            EXPECT_EQ(out, c.encoded) << c.value;
        }
        size_t position = 0;
        uint64_t value = 0;
        ASSERT_TRUE(read_bps_number(out.data(), out.size(), position, value)) << c.value;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(position, out.size());
        // Cut short, the number is not there.
        position = 0;
        // The byte dropped is the one with the end mark; a one-byte number leaves an input of
        // length 0.
        EXPECT_FALSE(read_bps_number(out.data(), out.size() - 1, position, value)) << c.value;
    }
    // Eleven bytes without an end mark pass 64 bits.
    bytes endless(11, 0x7F);
    size_t position = 0;
    uint64_t value = 0;
    EXPECT_FALSE(read_bps_number(endless.data(), endless.size(), position, value));
}

void append_le32(bytes& out, uint32_t v)
{
    // Lowest byte first: 0x12345678 goes out as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A BPS patch with the given sizes and actions and right CRC32s.
bytes bps_with(const bytes& source, uint64_t target_size, const bytes& actions, const bytes& target)
{
    bytes patch = {'B', 'P', 'S', '1'};
    append_bps_number(patch, source.size());
    append_bps_number(patch, target_size);
    append_bps_number(patch, 0);
    patch.insert(patch.end(), actions.begin(), actions.end());
    append_le32(patch, crc32_of(source.data(), source.size()));
    append_le32(patch, crc32_of(target.data(), target.size()));
    // This CRC32 covers all bytes before it, the other two CRC32s included, so it has to come
    // last.
    append_le32(patch, crc32_of(patch.data(), patch.size()));
    return patch;
}

// An action number is (length - 1) * 4 + kind: 0 source read, 1 target read, 2 source copy, 3
// target copy. The literal of 1 is thus 0 * 4 + 1 = 0x01 and the copy of 15 is 14 * 4 + 3 = 0x3B,
// each with 0x80 added as the end mark.
TEST(PatchFormats, BpsRunIsOneLiteralAndATargetCopyOverlappingItself)
{
    bytes target(16, 'A');
    bytes patch;
    ASSERT_EQ(make_bps_patch(nullptr, 0, target.data(), target.size(), patch), patch_made);
    // target read of 1 ('A'), then target copy of 15 from offset 0 (moved by 0).
    bytes expected = bps_with({}, 16, {0x81, 'A', 0xBB, 0x80}, target);
    EXPECT_EQ(patch, expected);

    // Applying by hand-made actions: source read, source copy back, target copy.
    bytes source = {'a', 'b', 'c', 'd', 'e', 'f'};
    bytes result = {'a', 'b', 'e', 'f', 'a', 'b', 'a', 'b', 'a'};
    // Copy offsets are relative, with the sign in the lowest bit: 0x88 holds 8, so +4, and 0x8D
    // holds 13, so -6. The first source copy leaves its offset at 4 + 2 = 6. The target copy reads
    // positions 4, 5 and 6, and it has itself just written position 6.
    bytes actions = {0x84,                // source read 2: "ab"
                     0x86, 0x88,          // source copy 2 from +4: "ef"
                     0x86, 0x8D,          // source copy 2 from 6 - 6 = 0: "ab"
                     0x8B, 0x88};         // target copy 3 from +4: "aba" (reads what it writes)
    bytes made;
    patch_apply_details details;
    bytes hand = bps_with(source, result.size(), actions, result);
    ASSERT_EQ(apply_patch(hand.data(), hand.size(), source.data(), source.size(), made, details), patch_applied);
    EXPECT_EQ(made, result);
}

// A source copy may read up to the source's last byte, and not one byte past it.
TEST(PatchFormats, BpsSourceCopyEndsAtTheSourceEnd)
{
    bytes source = {'a', 'b', 'c', 'd', 'e', 'f'};
    struct row {
        const char* name;
        bytes actions;
        bytes result;
        bool applies;
    } rows[] = {
        {"the last two bytes", {0x86, 0x88}, {'e', 'f'}, true},             // copy 2 from +4
        {"one byte past the end", {0x86, 0x8A}, {'f', '?'}, false},         // copy 2 from +5
        {"read then copy past the end", {0x84, 0x8A, 0x8A}, {'a', 'b', 'f', '?', '?'}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        bytes patch = bps_with(source, r.result.size(), r.actions, r.result);
        bytes made;
        patch_apply_details details;
        patch_apply_status status = apply_patch(patch.data(), patch.size(), source.data(), source.size(), made, details);
        if (r.applies) {
            EXPECT_EQ(status, patch_applied);
            EXPECT_EQ(made, r.result);
        } else {
            // Refused as a bad action, not later by the result's CRC32.
            EXPECT_EQ(status, patch_bad_action);
        }
    }
}

// With `eof` false the caller writes the end, since a truncation puts three size bytes after EOF.
bytes ips(std::initializer_list<uint8_t> records, bool eof = true)
{
    bytes patch = {'P', 'A', 'T', 'C', 'H'};
    patch.insert(patch.end(), records);
    if (eof)
        patch.insert(patch.end(), {'E', 'O', 'F'});
    return patch;
}

TEST(PatchFormats, IpsRecordsAsWorkedOutByHand)
{
    bytes zeros(32, 0);
    struct ips_case {
        const char* name;
        bytes source;
        bytes target;
        bytes patch;
    };
    bytes two = zeros;
    two[2] = 0xAA;
    two[3] = 0xBB;
    bytes run = zeros;
    std::fill(run.begin() + 4, run.begin() + 24, 0x11);
    bytes grown = {1, 2, 3, 4, 0, 0};
    bytes big_source(0x454F50, 0);
    bytes at_eof = big_source;
    at_eof[0x454F46] = 0x99;
    bytes run_at_eof = big_source;
    std::fill(run_at_eof.begin() + 0x454F46, run_at_eof.begin() + 0x454F50, 0x77);
    ips_case cases[] = {
        {"two bytes", zeros, two, ips({0, 0, 2, 0, 2, 0xAA, 0xBB})},
        {"run", zeros, run, ips({0, 0, 4, 0, 0, 0, 20, 0x11})},
        {"growth written out", {1, 2, 3, 4}, grown, ips({0, 0, 4, 0, 2, 0, 0})},
        {"truncation", zeros, bytes(6, 0), ips({'E', 'O', 'F', 0, 0, 6}, false)},
        {"one byte shorter", zeros, bytes(31, 0), ips({'E', 'O', 'F', 0, 0, 31}, false)},
        {"one byte shorter and changed", zeros, bytes(two.begin(), two.end() - 1),
         ips({0, 0, 2, 0, 2, 0xAA, 0xBB, 'E', 'O', 'F', 0, 0, 31}, false)},
        {"identical", zeros, zeros, ips({})},
        {"record at the EOF offset starts a byte earlier", big_source, at_eof,
         ips({0x45, 0x4F, 0x45, 0, 2, 0, 0x99})},
        {"run at the EOF offset", big_source, run_at_eof,
         ips({0x45, 0x4F, 0x45, 0, 2, 0, 0x77, 0x45, 0x4F, 0x47, 0, 0, 0, 9, 0x77})},
    };
    for (const ips_case& c : cases) {
        SCOPED_TRACE(c.name);
        bytes patch;
        ASSERT_EQ(make_ips_patch(c.source.data(), c.source.size(), c.target.data(), c.target.size(), patch), patch_made);
        EXPECT_EQ(patch, c.patch);
        bytes result;
        patch_apply_details details;
        ASSERT_EQ(apply_patch(c.patch.data(), c.patch.size(), c.source.data(), c.source.size(), result, details),
                  patch_applied);
        EXPECT_TRUE(result == c.target);
    }
}

TEST(PatchFormats, IpsAppliedPadsWithZerosAndTruncates)
{
    // The 9 lands at offset 5 and zeros fill 3 and 4. The run puts 4 at offsets 8 and 9, with
    // zeros at 6 and 7, and the cut then keeps offsets 0 to 6.
    bytes source = {1, 2, 3};
    // A record past the end, then a run, then the cut at 7.
    bytes patch = ips({0, 0, 5, 0, 1, 9, 0, 0, 8, 0, 0, 0, 2, 4, 'E', 'O', 'F', 0, 0, 7}, false);
    bytes result;
    patch_apply_details details;
    ASSERT_EQ(apply_patch(patch.data(), patch.size(), source.data(), source.size(), result, details), patch_applied);
    EXPECT_EQ(result, (bytes{1, 2, 3, 0, 0, 9, 0}));
}

TEST(PatchFormats, IpsTruncationOnlyShortens)
{
    // The length after "EOF" cuts the result; one at or past its end leaves it
    // as it is (no zeros appended), as independent patchers apply it.
    const bytes source = {1, 2, 3, 4, 5, 6, 7, 8};
    struct truncation_case {
        uint32_t length;
        bytes result;
    };
    const truncation_case cases[] = {
        {1, {0x99}},
        {7, {0x99, 2, 3, 4, 5, 6, 7}},
        {8, {0x99, 2, 3, 4, 5, 6, 7, 8}},
        {9, {0x99, 2, 3, 4, 5, 6, 7, 8}},
        {0x400000, {0x99, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const truncation_case& c : cases) {
        SCOPED_TRACE(c.length);
        // One byte changed at 0, then the end and the length.
        bytes patch = ips({0, 0, 0, 0, 1, 0x99, 'E', 'O', 'F', static_cast<uint8_t>(c.length >> 16),
                           static_cast<uint8_t>(c.length >> 8), static_cast<uint8_t>(c.length)},
                          false);
        bytes result;
        patch_apply_details details;
        ASSERT_EQ(apply_patch(patch.data(), patch.size(), source.data(), source.size(), result, details),
                  patch_applied);
        EXPECT_EQ(result, c.result);
    }
}

TEST(PatchFormats, IpsRefusesResultsOver16MiB)
{
    bytes target(ips_largest_result + 1, 0);
    bytes patch;
    EXPECT_EQ(make_ips_patch(nullptr, 0, target.data(), target.size(), patch), patch_make_ips_too_large);
    EXPECT_TRUE(patch.empty());
    // At the limit itself the patch must work, and though the target is all zeros its full length
    // has to come back.
    target.resize(ips_largest_result);
    ASSERT_EQ(make_ips_patch(nullptr, 0, target.data(), target.size(), patch), patch_made);
    bytes result;
    patch_apply_details details;
    ASSERT_EQ(apply_patch(patch.data(), patch.size(), nullptr, 0, result, details), patch_applied);
    EXPECT_EQ(result.size(), ips_largest_result);
}

TEST(PatchFormats, DigestsOfKnownTexts)
{
    const char* abc = "abc";
    digest_set d;
    ASSERT_EQ(compute_digests(reinterpret_cast<const uint8_t*>(abc), 3, d), digest_done);
    EXPECT_EQ(hex_text(d.md5), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex_text(d.sha1), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex_text(d.sha256), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(crc32_of(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
    // The same set is filled again, so the digests of "abc" must be replaced by those of empty
    // input.
    ASSERT_EQ(compute_digests(nullptr, 0, d), digest_done);
    EXPECT_EQ(hex_text(d.sha1), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(d.crc32, 0u);
}

}  // namespace

// What a patch says about itself without a ROM, and the metadata a release's
// BPS carries: set on a made patch, read back, accepted by the applier.
#include <gtest/gtest.h>

#include "patch/checksums.h"
#include "patch/patch.h"
#include "patch/patch_description.h"
#include "support/test_files.h"

namespace {

// Runs a linear congruential generator and takes bits 16 to 23 of its state for each byte.
// Unsigned arithmetic wraps, so a given size and seed yield the same bytes on every run, and a
// failure can be reproduced.
bytes noise(size_t size, uint32_t seed)
{
    bytes out(size);
    for (uint8_t& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

// Takes the first buffer by value, so the append works on a private copy and a braced list can be
// passed in directly.
bytes joined(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

uint32_t crc(const bytes& b) { return crc32_of(b.data(), b.size()); }

}  // namespace

TEST(PatchDescription, BpsMetadataSetReadAndApplied)
{
    const bytes source = noise(0x8000, 1);
    bytes target = source;
    // XOR with a nonzero value changes each of these 0x80 bytes, whatever the noise held there.
    // With the 0x1000 bytes of 0xEE added below, the patch has to carry both a change in place and
    // a growth.
    for (size_t i = 0x100; i < 0x180; ++i)
        target[i] ^= 0x5A;
    target.resize(0x9000, 0xEE);
    bytes plain;
    ASSERT_EQ(make_bps_patch(source.data(), source.size(), target.data(), target.size(), plain), patch_made);

    patch_description d;
    ASSERT_EQ(describe_patch(plain.data(), plain.size(), d), patch_described);
    EXPECT_EQ(d.format, patch_bps);
    EXPECT_EQ(d.source_size, 0x8000u);
    EXPECT_EQ(d.target_size, 0x9000u);
    EXPECT_EQ(d.source_crc, crc(source));
    EXPECT_EQ(d.target_crc, crc(target));
    // The CRC32 computed over the patch and the one stored in its footer are reported separately,
    // so a damaged patch shows up as a difference between the two.
    EXPECT_EQ(d.patch_crc_found, d.patch_crc_recorded);
    EXPECT_EQ(d.metadata, "");

    // Long enough that its length takes two bytes of the variable-length number.
    const std::string metadata = "Nome: Grendix & Molta (PT-BR)\nVersão: 1.0\nAutores: Ana, João\n" + std::string(200, '*');
    bytes tagged;
    ASSERT_EQ(set_bps_metadata(plain, metadata, tagged), bps_metadata_set);
    ASSERT_EQ(describe_patch(tagged.data(), tagged.size(), d), patch_described);
    EXPECT_EQ(d.metadata, metadata);
    EXPECT_EQ(d.source_crc, crc(source));
    EXPECT_EQ(d.target_crc, crc(target));
    // A patch's own CRC32 is its last four bytes and covers everything before them, so new
    // metadata forces it to be recomputed.
    EXPECT_EQ(d.patch_crc_recorded, crc32_of(tagged.data(), tagged.size() - 4));
    // An empty metadata length is the single byte 0x80. The text here is 263 bytes in UTF-8, whose
    // length is written as 0x07 0x81, so the patch grows by the text plus one byte.
    EXPECT_EQ(tagged.size(), plain.size() + metadata.size() + 1);  // 0x80 became two bytes

    bytes result;
    patch_apply_details details;
    ASSERT_EQ(apply_patch(tagged.data(), tagged.size(), source.data(), source.size(), result, details), patch_applied);
    EXPECT_EQ(result, target);

    // Replacing it again, or emptying it, gives what setting it once gives.
    bytes again;
    ASSERT_EQ(set_bps_metadata(tagged, metadata, again), bps_metadata_set);
    EXPECT_EQ(again, tagged);
    ASSERT_EQ(set_bps_metadata(tagged, "", again), bps_metadata_set);
    EXPECT_EQ(again, plain);

    // Preset contents show that a refusal leaves the output buffer as it was, not emptied.
    bytes untouched = {1, 2, 3};
    bytes ips = {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'};
    EXPECT_EQ(set_bps_metadata(ips, metadata, untouched), bps_metadata_not_bps);
    EXPECT_EQ(untouched, (bytes{1, 2, 3}));
}

TEST(PatchDescription, DamagedAndOtherFiles)
{
    const bytes source = noise(4096, 7);
    const bytes target = noise(4096, 8);
    bytes patch;
    ASSERT_EQ(make_bps_patch(source.data(), source.size(), target.data(), target.size(), patch), patch_made);
    patch_description d;

    // A changed action byte: still described, its own CRC32 named as wrong.
    bytes changed = patch;
    // Nine bytes come before the actions: four of magic, two for each size of 4096, and one for
    // the empty metadata. Byte 20 is therefore past the header, which still parses.
    changed[20] ^= 1;
    ASSERT_EQ(describe_patch(changed.data(), changed.size(), d), patch_described);
    EXPECT_NE(d.patch_crc_found, d.patch_crc_recorded);

    // The metadata case claims 0x90, that is 16 bytes, while two remain before the 12-byte footer.
    // The endless number is made of zeros because a number stops at a byte with its high bit set.
    // In the cut IPS record a size of 4 swallows the E and O, leaving no end marker.
    struct file_case {
        const char* what;
        bytes file;
        patch_describe_status expected;
    } cases[] = {
        {"empty", {}, patch_describe_not_a_patch},
        {"a ROM", noise(0x8000, 3), patch_describe_not_a_patch},
        {"BPS cut to its magic", {'B', 'P', 'S', '1'}, patch_describe_damaged},
        {"BPS whose metadata passes the footer",
         {'B', 'P', 'S', '1', 0x80, 0x80, 0x90, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, patch_describe_damaged},
        {"BPS whose number never ends", joined({'B', 'P', 'S', '1'}, bytes(20, 0x00)), patch_describe_damaged},
        {"IPS without EOF", {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 2, 9}, patch_describe_damaged},
        {"IPS cut inside a record", {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 4, 9, 9, 'E', 'O', 'F'},
         patch_describe_damaged},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe_patch(c.file.data(), c.file.size(), d), c.expected);
    }
}

TEST(PatchDescription, IpsRecordsEndAndTruncation)
{
    // The run is a record of size 0 followed by a 16-bit count: offset 0x10000 plus 0x100 bytes
    // ends at 0x10100. The truncating patch writes one byte at offset 4, so it ends at 5, and the
    // three bytes after EOF are a big-endian size.
    struct ips_case {
        const char* what;
        bytes file;
        uint64_t records;
        uint64_t written_end;
        bool truncates;
        uint64_t truncated_size;
    } cases[] = {
        {"no records", {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'}, 0, 0, false, 0},
        {"a literal and a run",
         {'P', 'A', 'T', 'C', 'H', 0x00, 0x10, 0x00, 0x00, 0x02, 7, 7, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xAA,
          'E', 'O', 'F'},
         2, 0x10100, false, 0},
        {"truncation after EOF",
         {'P', 'A', 'T', 'C', 'H', 0x00, 0x00, 0x04, 0x00, 0x01, 5, 'E', 'O', 'F', 0x00, 0x80, 0x00}, 1, 5, true,
         0x8000},
    };
    for (const ips_case& c : cases) {
        SCOPED_TRACE(c.what);
        patch_description d;
        ASSERT_EQ(describe_patch(c.file.data(), c.file.size(), d), patch_described);
        EXPECT_EQ(d.format, patch_ips);
        EXPECT_EQ(d.records, c.records);
        EXPECT_EQ(d.written_end, c.written_end);
        EXPECT_EQ(d.truncates, c.truncates);
        EXPECT_EQ(d.truncated_size, c.truncated_size);
    }
}

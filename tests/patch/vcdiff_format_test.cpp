// VCDIFF applying on buffers: RFC 3284's numbers, a patch worked out by hand
// through the default code table (every instruction, every address mode, a
// window copying from the target), a patch xdelta3 made with its LZMA
// sections, and every refusal with what it names. The cross-checks against
// xdelta3 itself run the programs (tests/cli/xdelta3_test.cpp).
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>

#include "patch/patch.h"
#include "patch/vcdiff.h"
#include "support/test_files.h"

namespace {

// Feeds the VCDIFF applier patches assembled field by field, one captured binary patch, and
// altered forms of both, then compares status, result and details. window_bytes works out the
// lengths of a window_parts but checks nothing, so a window that contradicts itself can be built
// as easily as a sound one. fixture_source and fixture_target regenerate by formula the pair the
// captured patch belongs to, so changing either formula breaks the tests that use that patch.
bytes of_text(const char* text) { return bytes(text, text + std::strlen(text)); }

vcdiff_status apply(const bytes& patch, const bytes& source, bytes& target, vcdiff_details& details)
{
    return apply_vcdiff_patch(patch.data(), patch.size(), source.data(), source.size(), largest_patch_result, target,
                              details);
}

void append(bytes& out, const bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Most significant byte first, as a window stores its Adler-32: 0x4AB2A283 goes out as 4A B2 A2
// 83.
void append_be32(bytes& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The inner call with Z_NULL returns Adler-32's starting value, 1; beginning from 0 would give
// another checksum.
uint32_t adler_of(const bytes& data)
{
    return static_cast<uint32_t>(adler32(adler32(0, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
}

struct window_parts {
    uint8_t indicator;  // VCD_SOURCE 1, VCD_TARGET 2, the Adler-32 4
    uint64_t segment_size;
    // An offset into the source, or into the result so far when the indicator has VCD_TARGET.
    uint64_t segment_position;
    uint64_t target_size;
    bytes data;
    bytes instructions;
    bytes addresses;
    uint32_t adler = 0;
};

bytes window_bytes(const window_parts& w)
{
    // Built first because its length is written ahead of it. That length covers everything from
    // the target size to the last address byte.
    bytes delta;
    append_vcdiff_number(delta, w.target_size);
    delta.push_back(0);  // no compressed section
    append_vcdiff_number(delta, w.data.size());
    append_vcdiff_number(delta, w.instructions.size());
    append_vcdiff_number(delta, w.addresses.size());
    // The checksum sits between the three lengths and the sections; without bit 4, adler is
    // ignored.
    if (w.indicator & 4)
        append_be32(delta, w.adler);
    append(delta, w.data);
    append(delta, w.instructions);
    append(delta, w.addresses);
    bytes out = {w.indicator};
    // A window with neither bit has no segment fields: the delta's length comes next, and writing
    // them anyway would shift everything after.
    if (w.indicator & 3) {
        append_vcdiff_number(out, w.segment_size);
        append_vcdiff_number(out, w.segment_position);
    }
    append_vcdiff_number(out, delta.size());
    append(out, delta);
    return out;
}

// "VCD" with the high bits set, version 0, and a header indicator of 0: neither a compressor id
// nor a code table follows.
const bytes plain_header = {0xD6, 0xC3, 0xC4, 0x00, 0x00};

// Source "ABCDEFGH". The first window copies "ABCD" from the source (COPY 4,
// address by itself), adds "xyz" (ADD 3), makes "!!!!" (RUN, its size in the
// instructions) and copies 9 bytes from its own position 4 on, overlapping
// what it writes (address counted back from here). The second copies from the
// result already written (VCD_TARGET): ADD "-" with COPY 4 in one code, then
// COPY 4 from the near cache and from the same cache.
const char worked_result[] = "ABCDxyz!!!!xyz!!!!xy-ABCDABCDABCD";

bytes worked_patch(bool with_adler = true)
{
    // In the default table 20 is COPY 4, 4 is ADD 3, 0 is RUN with its size (4) following, and 41
    // is COPY 9 counted back from here. Addresses run through the 8 segment bytes, then the
    // window's own output: after 11 bytes here is 19, and 7 back is 12, output position 4. Seven
    // bytes exist from there; the copy's last two are ones it has just written. 4 + 3 + 4 + 9 is
    // 20.
    window_parts first{1, 8, 0, 20, of_text("xyz!"), {20, 4, 0, 4, 41}, {0x00, 7}};
    first.adler = adler_of(of_text("ABCDxyz!!!!xyz!!!!xy"));
    if (!with_adler)
        first.indicator = 1;
    // The segment is the result's first 4 bytes, "ABCD". 163 is ADD 1 with COPY 4, 52 is COPY 4
    // from the near cache, 116 is COPY 4 from the same cache. The first copy enters address 0 in
    // both caches, so each address byte is 0 and each copy gives "ABCD": 1 + 3 * 4 is 13.
    window_parts second{2, 4, 0, 13, of_text("-"), {163, 52, 116}, {0x00, 0x00, 0x00}};
    bytes patch = plain_header;
    append(patch, window_bytes(first));
    append(patch, window_bytes(second));
    return patch;
}

// What xdelta3 -e -A made of the pair below: one window, its data and
// instructions compressed by LZMA, a copy from the target overlapping itself.
const bytes xdelta3_lzma_patch = {
    0xD6, 0xC3, 0xC4, 0x00, 0x01, 0x02, 0x05, 0x90, 0x00, 0x00, 0x81, 0x15, 0x94, 0x58, 0x03, 0x61,
    0x27, 0x03, 0x4A, 0xB2, 0xA2, 0x83, 0x4A, 0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00, 0x00, 0x00, 0xFF,
    0x12, 0xD9, 0x41, 0x02, 0x00, 0x21, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x8F, 0x98, 0x41, 0x9C, 0xE0,
    0x00, 0x49, 0x00, 0x41, 0x5D, 0x00, 0x18, 0x0C, 0x42, 0x92, 0x6A, 0x67, 0xBC, 0x0E, 0xD1, 0x33,
    0x2C, 0x01, 0xB2, 0x56, 0xFC, 0xCA, 0x54, 0x2A, 0x73, 0x94, 0x31, 0x06, 0x1B, 0xA8, 0x83, 0xFC,
    0x00, 0x8D, 0x73, 0x41, 0xD8, 0xCB, 0x61, 0x32, 0x9E, 0x72, 0xAE, 0x00, 0xF1, 0x90, 0xFE, 0x75,
    0x74, 0xA9, 0xB2, 0x0F, 0x7E, 0x34, 0x88, 0x3D, 0x00, 0x23, 0xCE, 0x9F, 0x7A, 0x4D, 0x15, 0xD0,
    0x6E, 0xD3, 0x6A, 0x2A, 0x62, 0xD3, 0xE8, 0x0B, 0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00, 0x00, 0x00,
    0xFF, 0x12, 0xD9, 0x41, 0x02, 0x00, 0x21, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x8F, 0x98, 0x41, 0x9C,
    0x01, 0x00, 0x0A, 0x13, 0x64, 0x0B, 0x13, 0x8F, 0x12, 0x01, 0x40, 0x23, 0x84, 0x18, 0x00, 0x6E,
    0x40,
};
// The header takes bytes 0 to 5, the window's fields 6 to 17 and its Adler-32 18 to 21. The data
// section starts here with its size, and its LZMA stream follows from 23.
constexpr size_t fixture_data_size_at = 22;  // the data section's decompressed size (74)

bytes fixture_source()
{
    bytes s(2048);
    // i * 37 alone repeats every 256 bytes; i >> 5 adds 8 more for each such stretch, so the eight
    // stretches all differ.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<uint8_t>((i * 37 + (i >> 5)) & 0xFF);
    return s;
}

bytes fixture_target()
{
    bytes t = fixture_source();
    std::memcpy(t.data() + 100, "0123456789", 10);
    // The letters repeat every 64 bytes, since the squares of i and i + 64 agree in their low
    // seven bits. Ten digits and one period of 64 letters make the data section's 74 bytes; a copy
    // overlapping itself can supply the other 536.
    for (size_t i = 0; i < 600; ++i)
        t.push_back(static_cast<uint8_t>((((i * i) >> 3) & 0x0F) + 0x41));
    return t;
}

TEST(VcdiffFormat, NumbersAsTheRfcWritesThem)
{
    // Seven bits a byte, highest first, the high bit set on all but the last: 128 is 0x81, 0x00.
    // Unlike in BPS numbers, nothing is added per byte. UINT64_MAX takes ten bytes, the first
    // carrying one bit: 1 + 9 * 7 is 64.
    struct number_case {
        uint64_t value;
        bytes encoded;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {16384, {0x81, 0x80, 0x00}},
        {123456789, {0xBA, 0xEF, 0x9A, 0x15}},  // the RFC's own example
        {UINT64_MAX, {0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.value);
        bytes out;
        append_vcdiff_number(out, c.value);
        EXPECT_EQ(out, c.encoded);
        size_t position = 0;
        uint64_t value = 0;
        ASSERT_TRUE(read_vcdiff_number(c.encoded.data(), c.encoded.size(), position, value));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(position, c.encoded.size());
    }
    const bytes too_wide = {0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00};  // 2^64
    // The last byte still has its high bit set, so the number does not end within the buffer.
    const bytes unended = {0x81, 0x80};
    for (const bytes& b : {too_wide, unended}) {
        size_t position = 0;
        uint64_t value = 0;
        EXPECT_FALSE(read_vcdiff_number(b.data(), b.size(), position, value));
    }
}

TEST(VcdiffFormat, WorkedPatchThroughEveryInstructionAndAddressMode)
{
    for (bool with_adler : {true, false}) {
        SCOPED_TRACE(with_adler);
        bytes result;
        vcdiff_details details;
        ASSERT_EQ(apply(worked_patch(with_adler), of_text("ABCDEFGH"), result, details), vcdiff_status::applied);
        EXPECT_EQ(std::string(result.begin(), result.end()), worked_result);
        EXPECT_EQ(details.windows, 2u);
        EXPECT_EQ(details.every_window_checked, false);  // the second window has no Adler-32 in either
        // The first window's segment ends at 0 + 8. The second window's segment lies in the result
        // and does not count.
        EXPECT_EQ(details.source_read_end, 8u);
    }
}

TEST(VcdiffFormat, Xdelta3PatchWithLzmaSections)
{
    bytes result;
    vcdiff_details details;
    ASSERT_EQ(apply(xdelta3_lzma_patch, fixture_source(), result, details), vcdiff_status::applied);
    EXPECT_EQ(result, fixture_target());
    EXPECT_EQ(details.compressor_id, vcdiff_compressor_lzma);
    // The only window has indicator 0x05, source and Adler-32, so none is left unchecked.
    EXPECT_TRUE(details.every_window_checked);
    EXPECT_STREQ(vcdiff_compressor_name(details.compressor_id), "lzma");
}

TEST(VcdiffFormat, RefusalsNameTheirCause)
{
    bytes source = fixture_source();
    bytes letters = of_text("ABCDEFGH");
    // Byte 5 is the header's compressor id. The sections are left as they are, so the refusal has
    // to come from the id.
    auto compressor = [&](uint8_t id) {
        bytes p = xdelta3_lzma_patch;
        p[5] = id;
        return p;
    };
    // Changes only the size declared ahead of the stream, which itself still decompresses to 74
    // bytes.
    auto data_size = [&](uint8_t declared) {
        bytes p = xdelta3_lzma_patch;
        p[fixture_data_size_at] = declared;
        return p;
    };
    bytes other_source = source;
    // Byte 1500 is outside the ten bytes the patch replaces at 100, so the change reaches the
    // result and the Adler-32 no longer fits.
    other_source[1500] ^= 1;
    bytes code_table = plain_header;
    code_table[4] = 0x02;
    append(code_table, {0x00});
    bytes version = worked_patch();
    version[3] = 'S';
    bytes overflowing = plain_header;
    // A source window with a segment size of 2^64, the ten-byte number that read_vcdiff_number
    // refuses above.
    append(overflowing, {0x01, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00, 0x05});
    bytes too_large = plain_header;
    append(too_large, window_bytes({0, 0, 0, uint64_t{1} << 40, {}, {}, {}}));
    bytes past_source = plain_header;
    // Eight bytes from position 1 end at 9, one past the 8 letters. Both copies stay within the
    // segment, so only its placing is wrong.
    append(past_source, window_bytes({1, 8, 1, 8, {}, {20, 20}, {0x00, 0x04}}));
    bytes copy_ahead = plain_header;  // a copy from a byte not written yet
    // The segment takes addresses 0 to 7 and the first copy writes 8 to 11, so 12 is the first
    // address with nothing in it yet.
    append(copy_ahead, window_bytes({1, 8, 0, 8, {}, {20, 20}, {0x00, 0x0C}}));
    bytes add_past_data = plain_header;
    // Code 5 is ADD 4, but the data section holds two bytes.
    append(add_past_data, window_bytes({0, 0, 0, 4, of_text("ab"), {5}, {}}));
    bytes short_of_window = plain_header;
    // Code 4 is ADD 3: the instructions run out with one of the window's 4 bytes unwritten.
    append(short_of_window, window_bytes({0, 0, 0, 4, of_text("abc"), {4}, {}}));
    bytes bomb = plain_header;  // a compressed section that claims far more than its window
    bomb[4] = 0x01;
    // With the compressor bit set in byte 4, the id has to come next, ahead of the first window.
    bomb.insert(bomb.begin() + 5, vcdiff_compressor_lzma);
    {
        bytes data;
        // The stream is the fixture's own 96 bytes; the size ahead of it is raised from 74 to
        // 2^30.
        append_vcdiff_number(data, 1u << 30);
        append(data, bytes(xdelta3_lzma_patch.begin() + 23, xdelta3_lzma_patch.begin() + 23 + 96));
        // Target size 16, and a delta indicator of 1: only the data section is compressed. The
        // other two sections get length 0 below.
        bytes delta = {0x10, 0x01};
        append_vcdiff_number(delta, data.size());
        append(delta, {0x00, 0x00});
        append(delta, data);
        bomb.push_back(0x00);
        append_vcdiff_number(bomb, delta.size());
        append(bomb, delta);
    }
    struct refusal {
        const char* name;
        bytes patch;
        // The temporary in "a source too short" lives as long as cases, because brace
        // initialization of an aggregate extends it; a constructor taking the reference would
        // leave it dangling.
        const bytes& source;
        vcdiff_status status;
    } cases[] = {
        {"header only", bytes(xdelta3_lzma_patch.begin(), xdelta3_lzma_patch.begin() + 6), source,
         vcdiff_status::bad_header},
        {"another version", version, source, vcdiff_status::bad_header},
        {"a code table of its own", code_table, source, vcdiff_status::custom_code_table},
        {"djw", compressor(vcdiff_compressor_djw), source, vcdiff_status::needs_compressor},
        {"fgk", compressor(vcdiff_compressor_fgk), source, vcdiff_status::needs_compressor},
        {"a compressor no one knows", compressor(9), source, vcdiff_status::needs_compressor},
        {"data section says one byte less", data_size(0x49), source, vcdiff_status::bad_compressed_section},
        {"data section says one byte more", data_size(0x4B), source, vcdiff_status::bad_compressed_section},
        {"decompressed far larger than the window", bomb, source, vcdiff_status::bad_compressed_section},
        {"another source", xdelta3_lzma_patch, other_source, vcdiff_status::window_checksum_wrong},
        {"a source too short", xdelta3_lzma_patch, bytes(source.begin(), source.end() - 1),
         vcdiff_status::window_past_source},
        {"segment past the source", past_source, letters, vcdiff_status::window_past_source},
        {"segment size that overflows", overflowing, source, vcdiff_status::bad_window},
        {"window too large", too_large, source, vcdiff_status::result_too_large},
        {"copy from ahead", copy_ahead, letters, vcdiff_status::bad_instruction},
        {"add past its data", add_past_data, letters, vcdiff_status::bad_instruction},
        {"window not filled", short_of_window, letters, vcdiff_status::bad_instruction},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        bytes result = {1, 2, 3};
        vcdiff_details details;
        EXPECT_EQ(apply(c.patch, c.source, result, details), c.status);
        EXPECT_TRUE(result.empty());
    }
    bytes result;
    vcdiff_details details;
    ASSERT_EQ(apply(compressor(vcdiff_compressor_fgk), source, result, details), vcdiff_status::needs_compressor);
    EXPECT_STREQ(vcdiff_compressor_name(details.compressor_id), "fgk");
    ASSERT_EQ(apply(xdelta3_lzma_patch, other_source, result, details), vcdiff_status::window_checksum_wrong);
    EXPECT_EQ(details.window, 0u);
    // Bytes 18 to 21 of the patch, so the changed source has no effect on it.
    EXPECT_EQ(details.expected_adler, 0x4AB2A283u);

    // Cut anywhere: refused, never read past the end.
    for (size_t length = 0; length < xdelta3_lzma_patch.size(); ++length) {
        // Lengths 0 to 160, with the right source, so the missing bytes are the only cause to
        // refuse. The longest cut lacks just the last address byte.
        SCOPED_TRACE(length);
        bytes cut(xdelta3_lzma_patch.begin(), xdelta3_lzma_patch.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_NE(apply(cut, source, result, details), vcdiff_status::applied);
        EXPECT_TRUE(result.empty());
    }
}

}  // namespace

#include <gtest/gtest.h>

#include "rom/snes_rom.h"
#include "support/synthetic_rom.h"
#include "workflows/common/rom_cursor_adapter.h"

namespace {

// The decoder at the cursor of an image loaded from memory: the stream runs
// from the cursor to the image's end, and the copier header shifts every place.
TEST(RomStream, DecodesAtTheCursor)
{
    bytes image = with_copier_header({0xAA, 0xAA, 0x20, 0x41, 0x42, 0x18, 0x02, 0x43, 0xBB});
    rom_image rom;
    ASSERT_EQ(load_bytes(rom, image.data(), image.size()), 0);
    ASSERT_TRUE(rom.has_copier_header);
    lz_unpacked out;

    seek(rom, 2, addr_file);
    EXPECT_EQ(lz_decompress_at_cursor(rom, 9, out), 0);
    EXPECT_EQ(out.bytes, (bytes{0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x43}));
    EXPECT_EQ(out.consumed, 6);
    EXPECT_EQ(rom.cursor, 0x208);
    EXPECT_FALSE(rom.read_fault);

    // The same stream wanting more than it has runs into the image's end.
    seek(rom, 2, addr_file);
    EXPECT_EQ(lz_decompress_at_cursor(rom, 20, out), 1);
    EXPECT_EQ(out.status, lz_stream_truncated);
    EXPECT_EQ(rom.cursor, 0x209);
    EXPECT_EQ(out.consumed, 7);
    EXPECT_TRUE(rom.read_fault);

    for (uint32_t outside : {9u, 0x1234u}) {
        seek(rom, outside, addr_file);
        EXPECT_EQ(lz_decompress_at_cursor(rom, 4, out), 1);
        EXPECT_EQ(out.status, lz_stream_truncated);
        EXPECT_EQ(out.consumed, 0);
        EXPECT_TRUE(out.bytes.empty());
        EXPECT_EQ(rom.cursor, static_cast<int32_t>(0x200 + outside));
    }

    rom_image empty;
    EXPECT_EQ(lz_decompress_at_cursor(empty, 4, out), 1);
    EXPECT_EQ(out.status, lz_stream_truncated);
}

}  // namespace

// The tile formats against hand-made tiles whose pixels are known, and the
// palettes.
#include <gtest/gtest.h>

#include "gfx/tiles.h"

namespace {

tile_layout one_tile(int bpp)
{
    tile_layout layout;
    layout.bpp = bpp;
    layout.tiles_per_row = 1;
    layout.tiles = 1;
    return layout;
}

std::vector<uint8_t> pixels_of(const std::vector<uint8_t>& tile, int bpp)
{
    indexed_picture picture;
    tiles_to_picture(tile.data(), one_tile(bpp), picture);
    EXPECT_EQ(picture.width, 8u);
    EXPECT_EQ(picture.height, 8u);
    return picture.pixels;
}

std::vector<uint8_t> tile_of(const std::vector<uint8_t>& pixels, int bpp)
{
    indexed_picture picture;
    picture.width = picture.height = 8;
    picture.pixels = pixels;
    std::vector<uint8_t> tile(tile_bytes(bpp));
    picture_to_tiles(picture, one_tile(bpp), tile.data());
    return tile;
}

void expect_both_ways(const std::vector<uint8_t>& tile, const std::vector<uint8_t>& pixels, int bpp)
{
    EXPECT_EQ(pixels_of(tile, bpp), pixels);
    EXPECT_EQ(tile_of(pixels, bpp), tile);
}

}  // namespace

// 2bpp: each row is two bytes, plane 0 then plane 1; bit 7 is the leftmost pixel.
TEST(GfxTiles, TwoBppPlanesInterleavedPerRow)
{
    std::vector<uint8_t> tile = {
        0x81, 0xC0,  // row 0: 3 2 0 0 0 0 0 1
        0x00, 0xFF,  // row 1: all 2
        0xFF, 0x00,  // row 2: all 1
        0xFF, 0xFF,  // row 3: all 3
        0xAA, 0x55,  // row 4: 1 2 1 2 1 2 1 2
        0x0F, 0x0F,  // row 5: 0 0 0 0 3 3 3 3
        0x01, 0x00,  // row 6: 0 ... 0 1
        0x00, 0x80,  // row 7: 2 0 ... 0
    };
    std::vector<uint8_t> pixels = {
        3, 2, 0, 0, 0, 0, 0, 1,
        2, 2, 2, 2, 2, 2, 2, 2,
        1, 1, 1, 1, 1, 1, 1, 1,
        3, 3, 3, 3, 3, 3, 3, 3,
        1, 2, 1, 2, 1, 2, 1, 2,
        0, 0, 0, 0, 3, 3, 3, 3,
        0, 0, 0, 0, 0, 0, 0, 1,
        2, 0, 0, 0, 0, 0, 0, 0,
    };
    expect_both_ways(tile, pixels, 2);
}

// 4bpp: the rows of planes 0 and 1 first (16 bytes), then those of planes 2 and 3.
TEST(GfxTiles, FourBppPlanesZeroOneThenTwoThree)
{
    std::vector<uint8_t> tile = {
        // planes 0, 1
        0x55, 0x33,  // row 0: 0 1 2 3 4 5 6 7
        0xFF, 0x00,  // row 1: all 9
        0x00, 0xFF,  // row 2: all 10
        0xFF, 0xFF,  // row 3: all 11
        0x00, 0x00,  // row 4: all 12
        0xFF, 0x00,  // row 5: all 13
        0x00, 0xFF,  // row 6: all 14
        0xFF, 0xFF,  // row 7: all 15
        // planes 2, 3
        0x0F, 0x00,  // row 0
        0x00, 0xFF,
        0x00, 0xFF,
        0x00, 0xFF,
        0xFF, 0xFF,
        0xFF, 0xFF,
        0xFF, 0xFF,
        0xFF, 0xFF,
    };
    std::vector<uint8_t> pixels(64);
    for (size_t x = 0; x < 8; ++x)
        pixels[x] = static_cast<uint8_t>(x);
    for (size_t y = 1; y < 8; ++y)
        for (size_t x = 0; x < 8; ++x)
            pixels[y * 8 + x] = static_cast<uint8_t>(8 + y);
    expect_both_ways(tile, pixels, 4);
}

// 8bpp: four 16-byte blocks for the plane pairs (0,1), (2,3), (4,5), (6,7).
TEST(GfxTiles, EightBppFourPlanePairs)
{
    std::vector<uint8_t> tile(64, 0);
    // Row 0 holds 1, 2, 4, ..., 128: plane p has only pixel p, bit 7 - p.
    tile[0] = 0x80;   // plane 0
    tile[1] = 0x40;   // plane 1
    tile[16] = 0x20;  // plane 2
    tile[17] = 0x10;  // plane 3
    tile[32] = 0x08;  // plane 4
    tile[33] = 0x04;  // plane 5
    tile[48] = 0x02;  // plane 6
    tile[49] = 0x01;  // plane 7
    // Row 7 is all 0xA5 (planes 0, 2, 5, 7).
    tile[14] = 0xFF;  // plane 0, row 7
    tile[30] = 0xFF;  // plane 2
    tile[47] = 0xFF;  // plane 5
    tile[63] = 0xFF;  // plane 7
    // Row 3 is all 0x40 (plane 6).
    tile[54] = 0xFF;
    std::vector<uint8_t> pixels(64, 0);
    for (size_t x = 0; x < 8; ++x) {
        pixels[x] = static_cast<uint8_t>(1u << x);
        pixels[56 + x] = 0xA5;
        pixels[24 + x] = 0x40;
    }
    expect_both_ways(tile, pixels, 8);
}

// Tiles run left to right, tiles_per_row to a row; cells past the last tile are 0.
TEST(GfxTiles, LayoutOfSeveralTiles)
{
    tile_layout layout;
    layout.bpp = 2;
    layout.tiles_per_row = 2;
    layout.tiles = 3;
    std::vector<uint8_t> data(48, 0);
    data[0] = 0x80;       // tile 0, pixel (0, 0) = 1
    data[16 + 1] = 0x01;  // tile 1, pixel (7, 0) = 2 -> picture (15, 0)
    data[32 + 14] = 0x80; // tile 2, row 7, pixel (0, 7) = 1 -> picture (0, 15)
    indexed_picture picture;
    tiles_to_picture(data.data(), layout, picture);
    ASSERT_EQ(picture.width, 16u);
    ASSERT_EQ(picture.height, 16u);
    EXPECT_EQ(picture.pixels[0], 1);
    EXPECT_EQ(picture.pixels[15], 2);
    EXPECT_EQ(picture.pixels[15 * 16 + 0], 1);
    int set = 0;
    for (uint8_t p : picture.pixels)
        set += p != 0;
    EXPECT_EQ(set, 3);

    layout.tiles = 0;  // shorter than one tile: still one row
    tiles_to_picture(data.data(), layout, picture);
    EXPECT_EQ(picture.width, 16u);
    EXPECT_EQ(picture.height, 8u);
}

TEST(GfxPalettes, SnesColoursAndRows)
{
    EXPECT_EQ(colour_code(snes_colour(0x0000)), 0x000000u);
    EXPECT_EQ(colour_code(snes_colour(0x7FFF)), 0xFFFFFFu);
    EXPECT_EQ(colour_code(snes_colour(0x001F)), 0xFF0000u);  // red in the low bits
    EXPECT_EQ(colour_code(snes_colour(0x03E0)), 0x00FF00u);
    EXPECT_EQ(colour_code(snes_colour(0x7C00)), 0x0000FFu);  // blue in the high bits
    EXPECT_EQ(colour_code(snes_colour(0x8421)), 0x080808u);  // bit 15 ignored
    EXPECT_EQ(colour_code(snes_colour(0x0010)), 0x840000u);  // 16 -> 0x84, low bits repeated

    // Two rows of 4 colours, little-endian words.
    std::vector<uint8_t> list = {0x00, 0x00, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C,
                                 0xFF, 0x7F, 0x10, 0x00, 0x00, 0x00, 0x1F, 0x00};
    palette row;
    ASSERT_EQ(palette_from_snes(list.data(), list.size(), 2, 1, row), palette_ok);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(colour_code(row[0]), 0xFFFFFFu);
    EXPECT_EQ(colour_code(row[1]), 0x840000u);
    EXPECT_EQ(colour_code(row[3]), 0xFF0000u);
    EXPECT_EQ(palette_from_snes(list.data(), list.size(), 2, 2, row), palette_too_short);
    EXPECT_EQ(palette_from_snes(list.data(), list.size(), 4, 0, row), palette_too_short);
    EXPECT_EQ(palette_from_snes(list.data(), list.size() - 1, 2, 0, row), palette_odd_length);
    EXPECT_EQ(snes_palette_bytes_needed(4, 2), 96u);

    palette grey = grey_ramp(2);
    ASSERT_EQ(grey.size(), 4u);
    EXPECT_EQ(colour_code(grey[1]), 0x555555u);
    EXPECT_EQ(colour_code(grey_ramp(4)[15]), 0xFFFFFFu);
    EXPECT_EQ(grey_ramp(8).size(), 256u);
}

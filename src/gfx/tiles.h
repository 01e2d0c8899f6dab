// SNES tile formats and palettes on buffers: planar 8x8 tiles of 2, 4 or 8 bits
// a pixel read into one byte a pixel and back, and the colour lists pictures
// are shown with. Nothing here touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int tile_side = 8;

// 2, 4 and 8 are the depths the console's video hardware reads.
constexpr bool valid_depth(int bpp) { return bpp == 2 || bpp == 4 || bpp == 8; }
// Bytes of one tile: 16, 32 or 64.
constexpr size_t tile_bytes(int bpp) { return static_cast<size_t>(tile_side) * static_cast<size_t>(bpp); }

// One byte a pixel, row after row. Values are colour numbers.
struct indexed_picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height
};

// The layout of a graphic's bytes as a picture: whole tiles laid left to right,
// tiles_per_row to a row. A graphic shorter than one tile still gets one row
// (all colour 0), so that every picture has pixels.
struct tile_layout {
    int bpp = 4;
    int tiles_per_row = 16;
    size_t tiles = 0;        // whole tiles of the graphic
};
uint32_t layout_width(const tile_layout& layout);
uint32_t layout_height(const tile_layout& layout);

// Reads layout.tiles whole tiles from data (layout.tiles * tile_bytes(bpp)
// bytes, which the caller guarantees) into picture, sized by the layout; the
// cells past the last tile of the last row are colour 0. The bit planes stand
// as the hardware reads them: for row r of a tile, plane p is the byte at
// (p / 2) * 16 + 2 * r + (p % 2); bit 7 is the leftmost pixel.
void tiles_to_picture(const uint8_t* data, const tile_layout& layout, indexed_picture& picture);

// The reverse: writes layout.tiles tiles into out (layout.tiles * tile_bytes
// bytes). picture must have the layout's size; only the low bpp bits of each
// value are used (the caller checks the range).
void picture_to_tiles(const indexed_picture& picture, const tile_layout& layout, uint8_t* out);

// ---- palettes ----

struct rgb_colour {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const rgb_colour& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const rgb_colour& other) const { return !(*this == other); }
};
// 0xRRGGBB, for messages and pages.
constexpr uint32_t colour_code(const rgb_colour& c)
{
    return (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) | c.blue;
}

using palette = std::vector<rgb_colour>;

// 2^bpp greys from black to white, evenly spaced (what an editor's greyscale
// mode of the same depth holds).
palette grey_ramp(int bpp);

// One SNES colour word (bits 0-4 red, 5-9 green, 10-14 blue; bit 15 ignored)
// widened to 8 bits a channel with the low bits repeated, so 31 gives 255.
rgb_colour snes_colour(uint16_t word);

enum palette_status {
    palette_ok = 0,
    palette_odd_length = 1,   // not a whole number of two-byte colours
    palette_too_short = 2,    // row `row` of 2^bpp colours lies past the end
};

// Row `row` (counted from 0) of 2^bpp colours from a list of SNES colours, two
// bytes little-endian each, as emulators dump CGRAM and the game stores them.
// Returns a palette_status; out is set only on palette_ok.
palette_status palette_from_snes(const uint8_t* data, size_t size, int bpp, int row, palette& out);
// Bytes palette_from_snes needs for that row: 2 * 2^bpp * (row + 1).
size_t snes_palette_bytes_needed(int bpp, int row);

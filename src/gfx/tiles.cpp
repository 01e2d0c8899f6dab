/*
 * Converts planar tiles to an indexed picture and back, and builds the palettes to show them with.
 * Both directions walk tile by tile, row by row and plane by plane through the same two helpers,
 * plane_byte for the place in the tile and tile_origin for the place in the picture, so a change
 * to either helper moves both directions together. The palette functions are independent of the
 * tiles and share only the depth, which sets the number of colours.
 */
#include "gfx/tiles.h"

uint32_t layout_width(const tile_layout& layout)
{
    return static_cast<uint32_t>(layout.tiles_per_row) * tile_side;
}

uint32_t layout_height(const tile_layout& layout)
{
    size_t per_row = static_cast<size_t>(layout.tiles_per_row);
    // Rounds up, so a partly filled row counts: 17 tiles at 16 to a row give (17 + 15) / 16 = 2.
    // tiles_per_row must not be 0.
    size_t rows = (layout.tiles + per_row - 1) / per_row;
    return static_cast<uint32_t>(rows == 0 ? 1 : rows) * tile_side;
}

namespace {

// Image offset of plane p's byte for row r within a tile.
constexpr size_t plane_byte(int plane, int row)
{
    // Planes go in pairs of 16 bytes, the two of a pair interleaved by row: plane 3, row 2 is at
    // 16 + 4 + 1 = 21.
    return static_cast<size_t>((plane / 2) * 16 + 2 * row + (plane % 2));
}

// Top-left pixel of tile t in the picture.
size_t tile_origin(const tile_layout& layout, uint32_t width, size_t tile)
{
    size_t per_row = static_cast<size_t>(layout.tiles_per_row);
    // With 16 tiles to a row and a width of 128, tile 17 starts at 1 * 8 * 128 + 1 * 8 = 1032.
    return (tile / per_row) * tile_side * width + (tile % per_row) * tile_side;
}

}  // namespace

void tiles_to_picture(const uint8_t* data, const tile_layout& layout, indexed_picture& picture)
{
    picture.width = layout_width(layout);
    picture.height = layout_height(layout);
    // The zeros matter: the planes are ORed into the pixels below, so old values would show
    // through.
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
    size_t size = tile_bytes(layout.bpp);
    for (size_t t = 0; t < layout.tiles; ++t) {
        const uint8_t* tile = data + t * size;
        uint8_t* origin = picture.pixels.data() + tile_origin(layout, picture.width, t);
        for (int row = 0; row < tile_side; ++row) {
            uint8_t* line = origin + static_cast<size_t>(row) * picture.width;
            for (int plane = 0; plane < layout.bpp; ++plane) {
                unsigned bits = tile[plane_byte(plane, row)];
                for (int x = 0; x < tile_side; ++x)
                    line[x] = static_cast<uint8_t>(line[x] | (((bits >> (7 - x)) & 1u) << plane));
            }
        }
    }
}

void picture_to_tiles(const indexed_picture& picture, const tile_layout& layout, uint8_t* out)
{
    size_t size = tile_bytes(layout.bpp);
    for (size_t t = 0; t < layout.tiles; ++t) {
        uint8_t* tile = out + t * size;
        const uint8_t* origin = picture.pixels.data() + tile_origin(layout, picture.width, t);
        for (int row = 0; row < tile_side; ++row) {
            const uint8_t* line = origin + static_cast<size_t>(row) * picture.width;
            for (int plane = 0; plane < layout.bpp; ++plane) {
                unsigned bits = 0;
                for (int x = 0; x < tile_side; ++x)
                    bits |= ((line[x] >> plane) & 1u) << (7 - x);
                tile[plane_byte(plane, row)] = static_cast<uint8_t>(bits);
            }
        }
    }
}

palette grey_ramp(int bpp)
{
    size_t count = size_t{1} << bpp;
    palette ramp(count);
    for (size_t i = 0; i < count; ++i) {
        // For 2 bits this gives 0, 85, 170 and 255. bpp must be at least 1, or the divisor is 0.
        uint8_t level = static_cast<uint8_t>(i * 255 / (count - 1));
        ramp[i] = rgb_colour{level, level, level};
    }
    return ramp;
}

rgb_colour snes_colour(uint16_t word)
{
    // The top three bits refill the low end: 16 becomes 128 | 4 = 132.
    auto widen = [](unsigned five) { return static_cast<uint8_t>((five << 3) | (five >> 2)); };
    return rgb_colour{widen(word & 31u), widen((word >> 5) & 31u), widen((word >> 10) & 31u)};
}

size_t snes_palette_bytes_needed(int bpp, int row)
{
    return 2 * (size_t{1} << bpp) * (static_cast<size_t>(row) + 1);
}

palette_status palette_from_snes(const uint8_t* data, size_t size, int bpp, int row, palette& out)
{
    if (size % 2 != 0)
        return palette_odd_length;
    // The sign is tested first: a row of -1 would wrap to a need of 0 bytes and pass the size
    // test.
    if (row < 0 || size < snes_palette_bytes_needed(bpp, row))
        return palette_too_short;
    size_t count = size_t{1} << bpp;
    const uint8_t* first = data + 2 * count * static_cast<size_t>(row);
    palette colours(count);
    for (size_t i = 0; i < count; ++i)
        colours[i] = snes_colour(static_cast<uint16_t>(first[2 * i] | (first[2 * i + 1] << 8)));
    out = std::move(colours);
    return palette_ok;
}

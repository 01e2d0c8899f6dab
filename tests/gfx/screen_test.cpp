// Screens drawn from tiles through a map, and read back: map entries, the
// arrangement text, rendering with flips, rows and base numbers, import with
// its conflicts, and retiling. Tiles and maps are made here, asymmetric so
// that a wrong flip shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "gfx/tilemap.h"

namespace {

using pixels8x8 = std::vector<uint8_t>;

// A tile whose pixels no flip maps onto themselves: a pseudo-random field of
// the depth's colour numbers with a corner marker.
pixels8x8 asymmetric_pixels(uint32_t seed, int bpp)
{
    // Every step is plain arithmetic on the seed, so the same seed and depth give the same tile in
    // each run. Tests rely on this to rebuild an expected tile instead of keeping it.
    pixels8x8 pixels(64);
    // The unsigned product wraps modulo 2^32, so seeds that differ by one, as in tile_graphic,
    // start far apart.
    uint32_t state = seed * 2654435761u + 12345u;
    uint32_t limit = 1u << bpp;
    for (auto& p : pixels) {
        // The low bits of such a generator repeat after few steps, so the colour number is taken
        // from bit 16 upwards.
        state = state * 1103515245u + 12345u;
        p = static_cast<uint8_t>((state >> 16) % limit);
    }
    // The three corners make the asymmetry certain rather than likely. At 4 bpp they hold 15, 0
    // and 1: a horizontal flip swaps 15 with 0, and a vertical one puts 1 where 15 was. Both
    // together swap the 0 with the 1. At 2 bpp the first is 3, still different from the other two.
    pixels[0] = static_cast<uint8_t>(limit - 1);
    pixels[7] = 0;
    pixels[56] = 1;
    return pixels;
}

// Each tile is encoded by itself as an 8x8 picture with a layout of one tile, so tile t starts at
// t * tile_bytes(bpp) whatever the tiles around it hold.
std::vector<uint8_t> tile_bytes_of(const std::vector<pixels8x8>& tiles, int bpp)
{
    // picture_to_tiles gets a bare pointer into this buffer, so the buffer has its full size
    // before the first tile is written.
    std::vector<uint8_t> bytes(tiles.size() * tile_bytes(bpp));
    for (size_t t = 0; t < tiles.size(); ++t) {
        indexed_picture picture;
        picture.width = picture.height = 8;
        picture.pixels = tiles[t];
        tile_layout layout;
        layout.bpp = bpp;
        layout.tiles_per_row = 1;
        layout.tiles = 1;
        picture_to_tiles(picture, layout, bytes.data() + t * tile_bytes(bpp));
    }
    return bytes;
}

// Tile t is asymmetric_pixels(seed + t). With the default seed, tile 0 is therefore
// asymmetric_pixels(1, bpp), which several tests use as the expected picture.
std::vector<uint8_t> tile_graphic(size_t count, int bpp, uint32_t seed = 1)
{
    std::vector<pixels8x8> tiles;
    for (size_t t = 0; t < count; ++t)
        tiles.push_back(asymmetric_pixels(seed + static_cast<uint32_t>(t), bpp));
    return tile_bytes_of(tiles, bpp);
}

// Eight rows of distinct colours (at 8 bpp 256 of them).
palette distinct_colours(int bpp, uint32_t base = 0)
{
    // The base comes before the eight rows: 2 bpp with base 32 gives 32 + 8 * 4 = 64 colours, and
    // 4 bpp with base 0 gives 128. The cap keeps the index within a byte, as the pixels and the
    // red channel need.
    size_t count = bpp == 8 ? 256 : std::min<size_t>(256, base + (size_t{8} << bpp));
    palette colours(count);
    // Red is the index itself, so no two entries are equal even though blue wraps. An RGB picture
    // can therefore be traced back to one index; equal colours would leave the row open.
    for (size_t i = 0; i < count; ++i)
        colours[i] = rgb_colour{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    return colours;
}

// The width must be above zero and divide the number of cells, because the height is a truncating
// division. Maps with a short last row are made with read_tilemap instead.
tile_arrangement arrangement_of(uint32_t width, const std::vector<map_cell>& cells)
{
    tile_arrangement arrangement;
    arrangement.width = width;
    arrangement.height = static_cast<uint32_t>(cells.size() / width);
    arrangement.cells = cells;
    arrangement.entries = cells.size();
    return arrangement;
}

// Priority cannot be given here. A test that needs it sets it on the finished cell.
map_cell cell(uint16_t tile, uint8_t row = 0, bool h = false, bool v = false)
{
    map_cell c;
    c.tile = tile;
    c.palette_row = row;
    c.h_flip = h;
    c.v_flip = v;
    return c;
}

// The picture as a decoder gives it: an indexed PNG as exported.
decoded_png as_decoded(const screen_picture& drawn)
{
    // The values are palette indexes widened from bytes. The palette is the drawn one, so it
    // includes the placeholder colour if the screen has placeholders.
    decoded_png image;
    image.width = drawn.picture.width;
    image.height = drawn.picture.height;
    image.kind = png_indexed;
    image.bit_depth = 8;
    image.values.assign(drawn.picture.pixels.begin(), drawn.picture.pixels.end());
    image.image_palette = drawn.colours;
    return image;
}

// The same picture saved by an editor as RGB.
decoded_png as_truecolour(const screen_picture& drawn)
{
    // Each value is still an index when it is looked up, and becomes a colour code in the same
    // step. The palette is cleared afterwards, so the importer has only colours to go by.
    decoded_png image = as_decoded(drawn);
    image.kind = png_truecolour;
    for (auto& value : image.values)
        value = colour_code(drawn.colours[static_cast<size_t>(value)]);
    image.image_palette.clear();
    return image;
}

// EXPECT is used because a fatal ASSERT needs a function returning void. After a failed render the
// test goes on with whatever the picture then holds.
screen_picture render(const tile_arrangement& arrangement, const std::vector<uint8_t>& tiles, const screen_form& form,
                      const palette& colours)
{
    screen_picture drawn;
    screen_problem problem;
    EXPECT_EQ(render_screen(arrangement, tiles.data(), tiles.size(), form, colours, drawn, problem), screen_ok);
    return drawn;
}

// The request points at the caller's map and tiles, which must outlive the call. A room of 0 sets
// no limit: the retile test grows its graphic from 3 to 4 tiles with this default. Tests that need
// the exported checksums fill in a request of their own.
screen_import_status import(const decoded_png& image, const tile_arrangement& arrangement,
                            const std::vector<uint8_t>& tiles, const screen_form& form, const palette& colours,
                            bool retile, screen_import_result& result, screen_import_problem& problem,
                            size_t room = 0)
{
    screen_import_request request;
    request.arrangement = &arrangement;
    request.tiles = tiles.data();
    request.tiles_size = tiles.size();
    request.form = form;
    request.colours = colours;
    request.retile = retile;
    request.room = room;
    return screen_from_png(image, request, result, problem);
}

// The value is stored as it is, so it must suit the image's kind: a palette index for an indexed
// image, a colour code for an RGB one. The x must be below the width, or the write lands in a
// later row.
void set_pixel(decoded_png& image, uint32_t x, uint32_t y, uint64_t value)
{
    image.values[static_cast<size_t>(y) * image.width + x] = value;
}

}  // namespace

// ---- map entries ----

TEST(GfxTilemap, EntryBitsBothWays)
{
    // The first rows set one field at a time to its limit, and the others mix them. 0xC5A3 has
    // both top bits set, so both flips, then priority 0, palette row 001 and the tile in the low
    // ten bits, 0x1A3.
    struct row {
        uint16_t word;
        uint16_t tile;
        uint8_t palette_row;
        bool priority, h, v;
    } rows[] = {
        {0x0000, 0, 0, false, false, false},    {0x03FF, 1023, 0, false, false, false},
        {0x1C00, 0, 7, false, false, false},    {0x2000, 0, 0, true, false, false},
        {0x4000, 0, 0, false, true, false},     {0x8000, 0, 0, false, false, true},
        {0xC5A3, 0x1A3, 1, false, true, true},  {0xFFFF, 1023, 7, true, true, true},
        {0x2801, 1, 2, true, false, false},
    };
    for (const row& r : rows) {
        map_cell c = cell_of_entry(r.word);
        EXPECT_EQ(c.tile, r.tile) << std::hex << r.word;
        EXPECT_EQ(c.palette_row, r.palette_row) << std::hex << r.word;
        EXPECT_EQ(c.priority, r.priority) << std::hex << r.word;
        EXPECT_EQ(c.h_flip, r.h) << std::hex << r.word;
        EXPECT_EQ(c.v_flip, r.v) << std::hex << r.word;
        // Going back to the word shows that no bit is lost or moved, since the fields together
        // fill all sixteen.
        EXPECT_EQ(entry_of_cell(c), r.word);
    }
}

TEST(GfxTilemap, MapsReadAsRowsOfTheWidth)
{
    // Five entries, little-endian, two a row: the third row ends in an absent cell.
    std::vector<uint8_t> bytes = {0x01, 0x00, 0x02, 0x40, 0x03, 0x80, 0x04, 0x1C, 0xFF, 0x23};
    tile_arrangement map;
    // The bytes 02 40 form the word 0x4002, tile 2 with a horizontal flip, and FF 23 form 0x23FF,
    // tile 0x3FF with priority. Five entries at width 2 round up to three rows, so there are six
    // cells.
    ASSERT_EQ(read_tilemap(bytes.data(), bytes.size(), 2, map), tilemap_ok);
    EXPECT_EQ(map.width, 2u);
    EXPECT_EQ(map.height, 3u);
    EXPECT_EQ(map.entries, 5u);
    EXPECT_TRUE(map.cells[1].h_flip);
    EXPECT_EQ(map.cells[1].tile, 2);
    EXPECT_TRUE(map.cells[2].v_flip);
    EXPECT_EQ(map.cells[3].palette_row, 7);
    EXPECT_EQ(map.cells[4].tile, 0x3FF);
    EXPECT_TRUE(map.cells[4].priority);
    EXPECT_FALSE(map.cells[5].present);
    // The padding cell is left out when writing. The result has the ten bytes that were read, not
    // twelve.
    EXPECT_EQ(tilemap_bytes(map), bytes);

    // The copy starts with valid contents, so the count of 5 at the end shows that none of the
    // four refused reads changed it.
    tile_arrangement untouched = map;
    EXPECT_EQ(read_tilemap(bytes.data(), 9, 2, untouched), tilemap_odd_length);
    EXPECT_EQ(read_tilemap(bytes.data(), 0, 2, untouched), tilemap_empty);
    EXPECT_EQ(read_tilemap(bytes.data(), bytes.size(), 0, untouched), tilemap_bad_width);
    EXPECT_EQ(read_tilemap(bytes.data(), bytes.size(), 257, untouched), tilemap_bad_width);
    EXPECT_EQ(untouched.entries, 5u);
}

// ---- the arrangement text ----

TEST(GfxArrangementText, WordsAndRows)
{
    // The text mixes what the reader has to accept: a byte order mark, comments, both line
    // endings, an empty line, indents and two ways of writing hex. The '#' after the mark is no
    // hex digit, so it ends the \xBF escape.
    const std::string text =
        "\xEF\xBB\xBF# the logo\n"
        "0 1 2h 3v\r\n"
        "\n"
        "   0x1a:3hv  $1F:7p  -   1023   # a comment\n"
        "5\n";
    tile_arrangement arrangement;
    arrangement_text_problem problem;
    ASSERT_EQ(read_arrangement_text(text, arrangement, problem), arrangement_text_ok);
    // The widest line sets the width. Comment and empty lines make no row, so three lines remain,
    // and the last has one word.
    EXPECT_EQ(arrangement.width, 4u);
    EXPECT_EQ(arrangement.height, 3u);
    // Cells run row by row, four to a row: the second line starts at index 4 and the third at
    // index 8.
    const auto& c = arrangement.cells;
    EXPECT_EQ(c[2].tile, 2);
    EXPECT_TRUE(c[2].h_flip);
    EXPECT_FALSE(c[2].v_flip);
    EXPECT_TRUE(c[3].v_flip);
    EXPECT_EQ(c[4].tile, 0x1a);
    EXPECT_EQ(c[4].palette_row, 3);
    EXPECT_TRUE(c[4].h_flip && c[4].v_flip);
    EXPECT_EQ(c[5].tile, 0x1f);
    EXPECT_EQ(c[5].palette_row, 7);
    EXPECT_TRUE(c[5].priority);
    // A lone dash holds a place in the row without an entry, so 1023 still lands in the fourth
    // column.
    EXPECT_FALSE(c[6].present);
    EXPECT_EQ(c[7].tile, 1023);
    EXPECT_EQ(c[8].tile, 5);
    EXPECT_FALSE(c[9].present);  // the short row, padded
    EXPECT_FALSE(c[11].present);

    tile_arrangement again;
    // The written text need not match the input, which had comments and mixed spellings. What must
    // survive is the presence of each cell and its entry word, so those are compared.
    ASSERT_EQ(read_arrangement_text(arrangement_text(arrangement), again, problem), arrangement_text_ok);
    EXPECT_EQ(again.cells.size(), arrangement.cells.size());
    for (size_t i = 0; i < again.cells.size(); ++i) {
        EXPECT_EQ(again.cells[i].present, arrangement.cells[i].present) << i;
        EXPECT_EQ(entry_of_cell(again.cells[i]), entry_of_cell(arrangement.cells[i])) << i;
    }
}

TEST(GfxArrangementText, FaultsNameLineAndWord)
{
    struct row {
        std::string text;
        arrangement_text_status status;
        size_t line, word;
        std::string shown;
    } rows[] = {
        {"1 2\n3 x4\n", arrangement_text_unknown_word, 2, 2, "x4"},
        {"1 2hh\n", arrangement_text_unknown_word, 1, 2, "2hh"},
        {"1 2:\n", arrangement_text_unknown_word, 1, 2, "2:"},
        {"1 2H\n", arrangement_text_unknown_word, 1, 2, "2H"},
        {"# c\n\n0 1024\n", arrangement_text_tile_too_large, 3, 2, "1024"},
        {"0x400\n", arrangement_text_tile_too_large, 1, 1, "0x400"},
        {"99999999999999\n", arrangement_text_tile_too_large, 1, 1, "99999999999999"},
        {"1:8\n", arrangement_text_row_too_large, 1, 1, "1:8"},
        {"# nothing\n\n  \n", arrangement_text_empty, 0, 0, ""},
        {"", arrangement_text_empty, 0, 0, ""},
        {std::string("1 \xff\n"), arrangement_text_not_utf8, 0, 0, ""},
        {std::string("1\0 2", 4), arrangement_text_not_utf8, 0, 0, ""},
    };
    // The string with a NUL in it was built with an explicit length of 4. Without that it would
    // stop at the NUL and be the valid text "1".
    for (const row& r : rows) {
        // Both outputs are new for each row, so a position left from an earlier fault cannot pass
        // for this one.
        tile_arrangement arrangement;
        arrangement_text_problem problem;
        EXPECT_EQ(read_arrangement_text(r.text, arrangement, problem), r.status) << r.text;
        EXPECT_EQ(problem.line, r.line) << r.text;
        EXPECT_EQ(problem.word, r.word) << r.text;
        EXPECT_EQ(problem.text, r.shown) << r.text;
    }
    // All 257 words stand on one line with no newline at its end, and the report points at the
    // last of them.
    std::string wide;
    for (int i = 0; i < 257; ++i)
        wide += "0 ";
    tile_arrangement arrangement;
    arrangement_text_problem problem;
    EXPECT_EQ(read_arrangement_text(wide, arrangement, problem), arrangement_text_too_wide);
    EXPECT_EQ(problem.word, 257u);
}

// ---- rendering ----

TEST(GfxScreen, CellsShowTheirTileFlipsAndRow)
{
    const int bpp = 4;
    std::vector<pixels8x8> tiles = {asymmetric_pixels(1, bpp), asymmetric_pixels(2, bpp)};
    std::vector<uint8_t> bytes = tile_bytes_of(tiles, bpp);
    // The map counts from 0x40: 0x41 is the second tile.
    tile_arrangement map = arrangement_of(3, {cell(0x40), cell(0x41, 2, true, false), cell(0x41, 5, false, true),
                                              cell(0x40, 1, true, true), cell(0x42), cell(0x3F)});
    screen_form form;
    form.bpp = bpp;
    // Positions in the graphic are entry numbers minus this base: 0x41 is tile 1, and 0x42 would
    // be tile 2 of a graphic that has two.
    form.first_tile = 0x40;
    palette colours = distinct_colours(bpp);
    screen_picture drawn = render(map, bytes, form, colours);
    ASSERT_EQ(drawn.picture.width, 24u);
    ASSERT_EQ(drawn.picture.height, 16u);
    auto at = [&](uint32_t x, uint32_t y) { return drawn.picture.pixels[y * 24 + x]; };
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            // Row 0 starts at colour 0, so the index equals the tile's own pixel.
            EXPECT_EQ(at(x, y), tiles[0][y * 8 + x]);
            // A flip reads the tile from the other side, and the row adds 16 for each step at 4
            // bpp. The first pixel shown here is the tile's pixel 7, colour 0, drawn as 2 * 16 + 0
            // = 32: colour 0 keeps its row's index too.
            EXPECT_EQ(at(8 + x, y), 2 * 16 + tiles[1][y * 8 + (7 - x)]);
            // Here the rows are reversed. The top left pixel comes from the tile's pixel 56, which
            // holds 1, and gives 5 * 16 + 1 = 81.
            EXPECT_EQ(at(16 + x, y), 5 * 16 + tiles[1][(7 - y) * 8 + x]);
            EXPECT_EQ(at(x, 8 + y), 1 * 16 + tiles[0][(7 - y) * 8 + (7 - x)]);
        }
    // Past the last tile and before the first: the crossed placeholder in its own colour.
    ASSERT_EQ(drawn.placeholders.size(), 2u);
    // Positions are column then row, listed in reading order: cells 4 and 5 of a map three wide
    // are (1, 1) and (2, 1).
    EXPECT_EQ(drawn.placeholders[0], (cell_position{1, 1}));
    EXPECT_EQ(drawn.placeholders[1], (cell_position{2, 1}));
    // The placeholder colour is appended after the caller's 128 colours. Its index is therefore
    // 128 and the indexes of real tiles stay as they were.
    ASSERT_EQ(drawn.colours.size(), colours.size() + 1);
    EXPECT_EQ(drawn.colours.back(), (rgb_colour{255, 0, 255}));
    // Cell (1, 1) starts at pixel (8, 8), so the first two points lie on its diagonal. The third
    // is two across and one down, off both diagonals, and shows index 0.
    EXPECT_EQ(at(8, 8), colours.size());
    EXPECT_EQ(at(9, 9), colours.size());
    EXPECT_EQ(at(10, 9), 0);
}

TEST(GfxScreen, TwoBppRowsFromABaseColour)
{
    screen_form form;
    form.bpp = 2;
    form.base_colour = 32;  // the second background's colours in mode 0
    std::vector<uint8_t> bytes = tile_graphic(1, 2);
    // Row 3 at 2 bpp starts at 32 + 3 * 4 = 44, so the tile's pixels come out as indexes 44 to 47.
    tile_arrangement map = arrangement_of(1, {cell(0, 3)});
    palette colours = distinct_colours(2, 32);
    screen_picture drawn = render(map, bytes, form, colours);
    pixels8x8 tile = asymmetric_pixels(1, 2);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(drawn.picture.pixels[i], 32 + 3 * 4 + tile[i]);

    // A row past the palette is refused, naming the cell and the row.
    tile_arrangement far = arrangement_of(2, {cell(0), cell(0, 7)});
    screen_picture unused;
    screen_problem problem;
    palette short_colours(40);
    EXPECT_EQ(render_screen(far, bytes.data(), bytes.size(), form, short_colours, unused, problem),
              screen_palette_too_short);
    EXPECT_EQ(problem.cell, (cell_position{1, 0}));
    EXPECT_EQ(problem.row, 7);
    EXPECT_EQ(problem.needed, 32u + 7 * 4 + 4);
    EXPECT_EQ(problem.count, 40u);
}

// ---- export then import gives the same bytes ----

TEST(GfxScreen, UneditedPictureGivesTheSameBytesAtEveryDepthAndFlip)
{
    // The loops make 24 cases in one test. The trace below names the case in a failure message.
    for (int bpp : {2, 4, 8})
        for (uint32_t first : {0u, 0x100u})
            for (bool truecolour : {false, true})
                for (bool retile : {false, true}) {
                    SCOPED_TRACE(testing::Message() << bpp << " bpp, first " << first << (truecolour ? ", rgb" : "")
                                                    << (retile ? ", retile" : ""));
                    // Every flip combination and several rows, over shared tiles, plus
                    // tiles no cell uses and a byte past the last whole tile.
                    std::vector<uint8_t> tiles = tile_graphic(12, bpp);
                    tiles.push_back(0x5A);
                    std::vector<map_cell> cells;
                    // Tile 0 is in cells 0, 9, 18 and 27: plain, mirrored, upside down and both,
                    // in rows 0 to 3. Agreement between flipped copies is thus part of the test.
                    // At 8 bpp the 256 colours are one row, but the entries still carry rows 0 to
                    // 7 and must get them back.
                    for (int i = 0; i < 32; ++i)
                        cells.push_back(cell(static_cast<uint16_t>(first + static_cast<uint32_t>(i * 5) % 9), static_cast<uint8_t>(i % 8),
                                             i & 1, (i >> 1) & 1));
                    // Priority does not show in the picture, so the import has to carry it over
                    // from the old entry.
                    cells[7].priority = true;
                    tile_arrangement map = arrangement_of(8, cells);
                    screen_form form;
                    form.bpp = bpp;
                    form.first_tile = first;
                    palette colours = distinct_colours(bpp);
                    screen_picture drawn = render(map, tiles, form, colours);
                    decoded_png image = truecolour ? as_truecolour(drawn) : as_decoded(drawn);
                    screen_import_result result;
                    screen_import_problem problem;
                    ASSERT_EQ(import(image, map, tiles, form, colours, retile, result, problem), screen_import_ok);
                    // The whole vector is compared, so the unused tiles and the odd last byte must
                    // come through as well.
                    EXPECT_EQ(result.tiles, tiles);
                    EXPECT_EQ(tilemap_bytes(result.arrangement), tilemap_bytes(map));
                    EXPECT_TRUE(result.changed_tiles.empty());
                    EXPECT_FALSE(result.map_changed);
                }
}

// ---- edits ----

namespace {

// Members are initialised in the order they are declared. The drawn picture is made from the map,
// tiles, form and colours, so it has to stay last. A test that changes one of those must render
// again before it uses the picture.
struct shared_tile_screen {
    int bpp = 4;
    std::vector<uint8_t> tiles = tile_graphic(4, 4);
    // Tile 2 three times: plain at (0,0), mirrored at (1,0), upside down at (0,1).
    tile_arrangement map = arrangement_of(2, {cell(2), cell(2, 1, true, false), cell(2, 0, false, true), cell(3)});
    screen_form form;
    palette colours = distinct_colours(4);
    screen_picture drawn = render(map, tiles, form, colours);
};

}  // namespace

TEST(GfxScreen, SharedTileEditedAlikeWritesOneTile)
{
    shared_tile_screen s;
    decoded_png image = as_decoded(s.drawn);
    // Pixel (1, 2) of tile 2 in every cell that shows it, to colour 9 of each cell's row.
    set_pixel(image, 1, 2, 9);
    // The tile's pixel (1, 2) appears at 7 - 1 = 6 in the mirrored cell, and that cell's row 1
    // makes colour 9 index 25. The upside down cell below shows it at y = 8 + 7 - 2 = 13.
    set_pixel(image, 8 + 6, 2, 16 + 9);
    set_pixel(image, 1, 8 + 5, 9);
    screen_import_result result;
    screen_import_problem problem;
    ASSERT_EQ(import(image, s.map, s.tiles, s.form, s.colours, false, result, problem), screen_import_ok);
    // Three cells changed, but they agree once their flips are undone, so the tile is listed once.
    EXPECT_EQ(result.changed_tiles, (std::vector<uint32_t>{2}));
    // Only tile 2's bytes differ, and it now holds colour 9 at (1, 2).
    for (size_t i = 0; i < s.tiles.size(); ++i)
        EXPECT_TRUE(i / 32 == 2 || result.tiles[i] == s.tiles[i]) << i;
    // Drawing the new tiles with the old map must give the edited picture, which also checks the
    // flips in the cells that share the tile.
    screen_picture again = render(s.map, result.tiles, s.form, s.colours);
    EXPECT_EQ(again.picture.pixels, std::vector<uint8_t>(image.values.begin(), image.values.end()));
}

TEST(GfxScreen, SharedTileEditedApartIsAConflictNamingTheCells)
{
    shared_tile_screen s;
    // With a base other than zero, the conflict report can be seen to use the map's number, 0x22,
    // and not the tile's position in the graphic, 2.
    s.form.first_tile = 0x20;
    s.map = arrangement_of(2, {cell(0x22), cell(0x22, 1, true, false), cell(0x22, 0, false, true), cell(0x23)});
    // The fixture drew its picture before the form and map were replaced, so it is drawn again
    // from the new ones.
    s.drawn = render(s.map, s.tiles, s.form, s.colours);
    decoded_png image = as_decoded(s.drawn);
    set_pixel(image, 8 + 6, 2, 16 + 9);  // only in the mirrored cell
    screen_import_result result;
    screen_import_problem problem;
    ASSERT_EQ(import(image, s.map, s.tiles, s.form, s.colours, false, result, problem), screen_import_tile_conflict);
    EXPECT_EQ(problem.tile, 0x22u);
    // The lists keep the edited cell apart from the cells that still show the old tile. Without
    // that, a user could not tell which copy to change.
    EXPECT_EQ(problem.cells, (std::vector<cell_position>{{1, 0}}));
    EXPECT_EQ(problem.unchanged_cells, (std::vector<cell_position>{{0, 0}, {0, 1}}));

    // Edited in two cells, differently: both are named as changed.
    set_pixel(image, 0, 0, 3);
    ASSERT_EQ(import(image, s.map, s.tiles, s.form, s.colours, false, result, problem), screen_import_tile_conflict);
    EXPECT_EQ(problem.cells, (std::vector<cell_position>{{0, 0}, {1, 0}}));
    EXPECT_EQ(problem.unchanged_cells, (std::vector<cell_position>{{0, 1}}));
}

TEST(GfxScreen, ColoursOutsideTheCellsRowAreNamed)
{
    shared_tile_screen s;
    decoded_png image = as_decoded(s.drawn);
    // The mirrored cell uses row 1 (indexes 16-31); index 40 is row 2's.
    set_pixel(image, 12, 5, 40);
    screen_import_result result;
    screen_import_problem problem;
    ASSERT_EQ(import(image, s.map, s.tiles, s.form, s.colours, false, result, problem),
              screen_import_colour_not_in_row);
    EXPECT_EQ(problem.cell, (cell_position{1, 0}));
    EXPECT_EQ(problem.row, 1);
    EXPECT_EQ(problem.x, 12u);
    EXPECT_EQ(problem.y, 5u);
    // The offending value is reported as a colour even for an indexed picture, in the same form as
    // for an RGB one below.
    EXPECT_EQ(problem.value, colour_code(s.colours[40]));

    // An RGB picture with a colour of no row at all.
    decoded_png rgb = as_truecolour(s.drawn);
    // No two bytes of 0x123456 add up to 255, while red and green do in every palette entry, so
    // the colour matches none. Pixel (3, 9) is in cell (0, 1).
    set_pixel(rgb, 3, 9, 0x123456);
    ASSERT_EQ(import(rgb, s.map, s.tiles, s.form, s.colours, false, result, problem), screen_import_colour_not_in_row);
    EXPECT_EQ(problem.cell, (cell_position{0, 1}));
    EXPECT_EQ(problem.value, 0x123456u);
}

TEST(GfxScreen, PicturesOfAnotherSizeAndEditedPlaceholdersAreRefused)
{
    shared_tile_screen s;
    decoded_png image = as_decoded(s.drawn);
    // The width alone changes and the values still number 16 * 16, so the sizes must be compared
    // before pixels are read at the new width.
    image.width = 24;
    screen_import_result result;
    screen_import_problem problem;
    ASSERT_EQ(import(image, s.map, s.tiles, s.form, s.colours, false, result, problem), screen_import_size_differs);
    EXPECT_EQ(problem.expected_width, 16u);
    EXPECT_EQ(problem.expected_height, 16u);
    EXPECT_EQ(problem.found_width, 24u);

    // Tile 9 is past the four tiles; its placeholder cannot take an edit, with or without retile.
    tile_arrangement map = arrangement_of(2, {cell(0), cell(9)});
    screen_picture drawn = render(map, s.tiles, s.form, s.colours);
    decoded_png placeholder = as_decoded(drawn);
    screen_import_result unchanged;
    // A placeholder left as it was drawn is no obstacle: the import succeeds and the tiles keep
    // their bytes.
    ASSERT_EQ(import(placeholder, map, s.tiles, s.form, s.colours, false, unchanged, problem), screen_import_ok);
    EXPECT_EQ(unchanged.tiles, s.tiles);
    // Pixel (11, 3) is three across and three down in the second cell, on the cross, so colour 0
    // is a real change. There is no tile to receive it.
    set_pixel(placeholder, 11, 3, 0);
    ASSERT_EQ(import(placeholder, map, s.tiles, s.form, s.colours, false, result, problem),
              screen_import_placeholder_edited);
    EXPECT_EQ(problem.cell, (cell_position{1, 0}));

    // An absent cell (a map's short last row) must stay colour 0.
    std::vector<uint8_t> three = {0, 0, 1, 0, 2, 0};
    tile_arrangement partial;
    ASSERT_EQ(read_tilemap(three.data(), three.size(), 2, partial), tilemap_ok);
    screen_picture short_row = render(partial, s.tiles, s.form, s.colours);
    decoded_png absent = as_decoded(short_row);
    ASSERT_EQ(import(absent, partial, s.tiles, s.form, s.colours, false, result, problem), screen_import_ok);
    set_pixel(absent, 15, 15, 1);
    // Retiling cannot help here, since the cell has no entry in the map that could point at a new
    // tile.
    for (bool retile : {false, true}) {
        ASSERT_EQ(import(absent, partial, s.tiles, s.form, s.colours, retile, result, problem),
                  screen_import_absent_edited);
        EXPECT_EQ(problem.cell, (cell_position{1, 1}));
    }
}

// ---- retile ----

TEST(GfxScreen, RetileReusesFlippedTilesAndAddsNewOnes)
{
    const int bpp = 4;
    std::vector<pixels8x8> originals = {asymmetric_pixels(1, bpp), asymmetric_pixels(2, bpp), asymmetric_pixels(3, bpp)};
    std::vector<uint8_t> tiles = tile_bytes_of(originals, bpp);
    // Tile 1 is used only at (1,0); tile 2 by no cell.
    tile_arrangement map = arrangement_of(2, {cell(0), cell(1), cell(0, 2), cell(0, 2)});
    map.cells[3].priority = true;
    screen_form form;
    form.bpp = bpp;
    palette colours = distinct_colours(bpp);
    screen_picture drawn = render(map, tiles, form, colours);
    decoded_png image = as_decoded(drawn);
    // Writes one whole cell, turning the tile's colour numbers into indexes of the given 4 bpp
    // row.
    auto paint = [&](uint32_t cx, uint32_t cy, const pixels8x8& p, int row) {
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                set_pixel(image, cx * 8 + x, cy * 8 + y, static_cast<uint64_t>(row * 16 + p[y * 8 + x]));
    };
    // The flip is written out here by hand, so the expected picture does not depend on the
    // flipping code under test.
    auto mirrored = [](const pixels8x8& p) {
        pixels8x8 out(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                out[static_cast<size_t>(y * 8 + x)] = p[static_cast<size_t>(y * 8 + 7 - x)];
        return out;
    };
    pixels8x8 fresh = asymmetric_pixels(77, bpp);
    // Tile 2 was in no cell either, but the new picture must not take it: the cell painted next is
    // drawn from it.
    paint(1, 0, fresh, 0);                     // a new picture: takes tile 1, which no cell uses now
    paint(0, 1, mirrored(originals[2]), 4);    // tile 2 mirrored, in row 4's colours
    paint(1, 1, asymmetric_pixels(78, bpp), 2);  // another new picture: appended as tile 3
    screen_import_result result;
    screen_import_problem problem;
    ASSERT_EQ(import(image, map, tiles, form, colours, true, result, problem), screen_import_ok);
    EXPECT_TRUE(result.map_changed);
    EXPECT_EQ(result.tiles_before, 3u);
    EXPECT_EQ(result.tiles_after, 4u);
    // The list holds the overwritten tile and the appended one. Tile 2 is missing because its
    // bytes are used as they are, through a flip.
    EXPECT_EQ(result.changed_tiles, (std::vector<uint32_t>{1, 3}));
    const auto& c = result.arrangement.cells;
    EXPECT_EQ(entry_of_cell(c[0]), entry_of_cell(cell(0)));
    EXPECT_EQ(c[1].tile, 1);
    EXPECT_EQ(c[2].tile, 2);
    // The search must try flips as well as exact matches. A plain comparison would have added a
    // second copy of tile 2.
    EXPECT_TRUE(c[2].h_flip);
    EXPECT_FALSE(c[2].v_flip);
    EXPECT_EQ(c[2].palette_row, 4);
    EXPECT_EQ(c[3].tile, 3);
    EXPECT_EQ(c[3].palette_row, 2);
    EXPECT_TRUE(c[3].priority);  // kept from the old entry
    // Tiles 0 and 2 keep their bytes, and the new screen draws the edited picture.
    EXPECT_TRUE(std::equal(tiles.begin(), tiles.begin() + 32, result.tiles.begin()));
    // A 4 bpp tile takes 32 bytes, so tile 2 is bytes 64 to 95.
    EXPECT_TRUE(std::equal(tiles.begin() + 64, tiles.begin() + 96, result.tiles.begin() + 64));
    screen_picture again = render(result.arrangement, result.tiles, form, colours);
    EXPECT_EQ(again.picture.pixels, std::vector<uint8_t>(image.values.begin(), image.values.end()));
}

TEST(GfxScreen, RetileRefusesPastTheTenBitRangeAndTheRoom)
{
    const int bpp = 2;
    std::vector<uint8_t> tiles = tile_graphic(2, bpp);
    // All sixteen cells start out sharing the first tile. The second tile of the graphic is in no
    // cell.
    std::vector<map_cell> cells(16, cell(1020));
    tile_arrangement map = arrangement_of(4, cells);
    screen_form form;
    form.bpp = bpp;
    form.first_tile = 1020;
    palette colours = distinct_colours(bpp);
    screen_picture drawn = render(map, tiles, form, colours);
    decoded_png image = as_decoded(drawn);
    // Every cell a picture of its own: 16 tiles where 4 numbers are left.
    for (uint32_t i = 0; i < 16; ++i) {
        pixels8x8 p = asymmetric_pixels(100 + i, bpp);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                set_pixel(image, (i % 4) * 8 + x, (i / 4) * 8 + y, p[y * 8 + x]);
    }
    screen_import_result result;
    screen_import_problem problem;
    ASSERT_EQ(import(image, map, tiles, form, colours, true, result, problem), screen_import_tiles_past_range);
    // The edit frees only the first tile. The second was not shown by this map and is kept, so one
    // picture reuses a tile and fifteen are appended: 2 + 15 = 17. The room is the numbers 1020 to
    // 1023.
    EXPECT_EQ(problem.needed, 17u);
    EXPECT_EQ(problem.room, 4u);

    // Counting from 0 leaves 1024 tile numbers, so the range no longer stops the import and the
    // caller's room is what gets tested. The map is rebuilt to match, because 1020 would now lie
    // far past the graphic.
    form.first_tile = 0;
    map = arrangement_of(4, std::vector<map_cell>(16, cell(0)));
    ASSERT_EQ(import(image, map, tiles, form, colours, true, result, problem, 10), screen_import_tiles_past_room);
    EXPECT_EQ(problem.needed, 17u);
    EXPECT_EQ(problem.room, 10u);
    // A room equal to the need is accepted, so the limit is inclusive.
    ASSERT_EQ(import(image, map, tiles, form, colours, true, result, problem, 17), screen_import_ok);
    EXPECT_EQ(result.tiles.size(), 17u * 16);
}

TEST(GfxScreen, RetileChoosesARowHoldingTheColours)
{
    const int bpp = 2;
    std::vector<uint8_t> tiles = tile_graphic(1, bpp);
    tile_arrangement map = arrangement_of(1, {cell(0, 1)});
    screen_form form;
    form.bpp = bpp;
    palette colours = distinct_colours(bpp);
    screen_picture drawn = render(map, tiles, form, colours);
    decoded_png image = as_truecolour(drawn);
    // The same tile in row 6's colours.
    pixels8x8 p = asymmetric_pixels(1, bpp);
    // Row 6 starts at 6 * 4 = 24. The pixels are those of the existing tile and only the colours
    // differ, so no new tile should be needed.
    for (uint32_t i = 0; i < 64; ++i)
        set_pixel(image, i % 8, i / 8, colour_code(colours[6 * 4 + p[i]]));
    screen_import_result result;
    screen_import_problem problem;
    // Without retile the entry keeps its row 1, colours 4 to 7, and colours 24 to 27 do not fit
    // there.
    ASSERT_EQ(import(image, map, tiles, form, colours, false, result, problem), screen_import_colour_not_in_row);
    EXPECT_EQ(problem.row, 1);
    ASSERT_EQ(import(image, map, tiles, form, colours, true, result, problem), screen_import_ok);
    EXPECT_EQ(result.arrangement.cells[0].palette_row, 6);
    // The row changed in the map and the graphic did not: the picture was recognised by its colour
    // numbers within row 6.
    EXPECT_EQ(result.tiles, tiles);
    // Colours from two rows at once fit no row.
    set_pixel(image, 0, 0, colour_code(colours[2 * 4 + 1]));
    ASSERT_EQ(import(image, map, tiles, form, colours, true, result, problem), screen_import_colour_not_in_row);
    // When every row has been tried there is no single row to blame, and -1 says so.
    EXPECT_EQ(problem.row, -1);
    EXPECT_EQ(problem.cell, (cell_position{0, 0}));
}

// ---- the record ----

TEST(GfxScreen, RecordReadsBack)
{
    screen_record record;
    record.graphic = "c1e3a0";
    record.tiles = "c1e391";
    // The name holds a semicolon, which also separates the record's fields, and a percent sign.
    // Both must come back unchanged without splitting the field.
    record.arrangement = "layout:telas/logo;1%.txt";
    record.form.bpp = 2;
    record.form.first_tile = 0x100;
    record.form.colours_per_row = 4;
    record.form.base_colour = 32;
    record.map_width = 64;
    record.map_crc = 0xDEADBEEF;
    record.tiles_crc = 0x01234567;
    record.colours = distinct_colours(2, 32);
    std::string text = screen_record_text(record);
    EXPECT_TRUE(is_screen_record(text));
    screen_record read;
    ASSERT_TRUE(read_screen_record(text, read));
    EXPECT_EQ(read.graphic, record.graphic);
    EXPECT_EQ(read.tiles, record.tiles);
    EXPECT_EQ(read.arrangement, record.arrangement);
    EXPECT_EQ(read.form.bpp, 2);
    EXPECT_EQ(read.form.first_tile, 0x100u);
    EXPECT_EQ(read.form.colours_per_row, 4u);
    EXPECT_EQ(read.form.base_colour, 32u);
    EXPECT_EQ(read.map_width, 64u);
    EXPECT_EQ(read.map_crc, 0xDEADBEEFu);
    EXPECT_EQ(read.tiles_crc, 0x01234567u);
    EXPECT_EQ(read.colours, record.colours);

    // The damage is a repeated field, a missing last character, missing fields and a depth of 3.
    // The replace edits text in place, so it must stay last: the list is evaluated from left to
    // right, and the entries before it need the whole record.
    for (const std::string& damaged :
         {text + ";bpp=4", text.substr(0, text.size() - 1), std::string("version=1;kind=screen;graphic=a"),
          text.replace(text.find("bpp=2"), 5, "bpp=3")}) {
        screen_record untouched;
        EXPECT_FALSE(read_screen_record(damaged, untouched)) << damaged;
    }
    EXPECT_FALSE(is_screen_record("version=1;graphic=c1e391;bpp=4"));
    // This is the standard check value of CRC-32 for the digits 1 to 9, so it fixes the variant as
    // well as the code.
    EXPECT_EQ(screen_crc(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
}

// A tile another screen changed after this one was exported: cells that still
// show it as exported leave it as it is now; an edit of it here still wins.
TEST(GfxScreen, TilesAsExportedKeepWhatAnotherScreenWrote)
{
    const int bpp = 4;
    std::vector<uint8_t> tiles = tile_graphic(3, bpp);
    tile_arrangement map = arrangement_of(2, {cell(0), cell(1, 0, true, false)});
    screen_form form;
    form.bpp = bpp;
    palette colours = distinct_colours(bpp);
    screen_picture drawn = render(map, tiles, form, colours);
    // The checksums are taken from the tiles as drawn, before the change below. Tile 2 is in no
    // cell and gets none, so there are two.
    auto exported = shown_tile_crcs(map, tiles.data(), tiles.size(), form);
    ASSERT_EQ(exported.size(), 2u);

    std::vector<uint8_t> now = tiles;  // another screen's import changed tile 1
    // Byte 37 is in tile 1, which covers bytes 32 to 63 at 4 bpp.
    now[32 + 5] ^= 0xFF;
    screen_import_request request;
    request.arrangement = &map;
    request.tiles = now.data();
    request.tiles_size = now.size();
    request.form = form;
    request.colours = colours;
    // The picture shows the old tile 1 while the graphic holds a new one. Without these checksums
    // that difference would look like an edit made here.
    request.exported = &exported;
    decoded_png image = as_decoded(drawn);
    for (bool retile : {false, true}) {
        request.retile = retile;
        screen_import_result result;
        screen_import_problem problem;
        ASSERT_EQ(screen_from_png(image, request, result, problem), screen_import_ok);
        // Both modes must keep the newer tile 1. Retile must not add the old picture as a new tile
        // either.
        EXPECT_EQ(result.tiles, now) << retile;
        EXPECT_FALSE(result.map_changed);
    }
    // An edit of tile 1 here is written over the other screen's.
    set_pixel(image, 15, 0, (image.values[15] + 1) % 16);
    request.retile = false;
    screen_import_result result;
    screen_import_problem problem;
    ASSERT_EQ(screen_from_png(image, request, result, problem), screen_import_ok);
    EXPECT_EQ(result.changed_tiles, (std::vector<uint32_t>{1}));
    EXPECT_NE(result.tiles, now);
    // Tile 0 was not edited, so its 32 bytes stay as they are in the current graphic.
    EXPECT_TRUE(std::equal(now.begin(), now.begin() + 32, result.tiles.begin()));
}

// A screen as the console shows it: the cells of an arrangement drawn from a
// tile graphic with their palette rows and flips, into one indexed picture,
// and that picture read back into the tiles (and, retiled, into a new map).
// On buffers; nothing here touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/png_image.h"
#include "gfx/tilemap.h"
#include "gfx/tiles.h"

// How the map's numbers meet the tiles and the palette.
struct screen_form {
    int bpp = 4;
    uint32_t first_tile = 0;       // the map's number of the tile graphic's first tile
    uint32_t colours_per_row = 0;  // 0: 2^bpp
    uint32_t base_colour = 0;      // palette index of row 0's colour 0 (2 bpp backgrounds)
};

// The palette index of colour number `number` of palette row `row`: at 8 bpp
// the number itself (the console ignores the row there), else
// base_colour + row * colours_per_row + number.
uint32_t screen_colour_index(const screen_form& form, int row, uint32_t number);
// The colours a screen's palette needs for row `row`: its last index + 1.
uint32_t screen_row_end(const screen_form& form, int row);

struct cell_position {
    uint32_t column = 0, row = 0;
    bool operator==(const cell_position& other) const { return column == other.column && row == other.row; }
};

enum screen_status {
    screen_ok = 0,
    screen_bad_form,           // depth not 2/4/8, first tile past 1023, colours per row past 256
    screen_palette_too_short,  // row `row` of cell `cell` needs `needed` colours; the palette has `count`
    screen_too_large,          // more pixels than largest_picture_pixels
};

struct screen_problem {
    screen_status status = screen_ok;
    cell_position cell;
    int row = 0;
    uint32_t needed = 0, count = 0;
};

struct screen_picture {
    indexed_picture picture;  // one palette index a pixel
    palette colours;          // the PNG's palette: the screen's colours, then the placeholder's
    // Present cells whose tile lies outside the tile graphic, drawn as placeholders.
    std::vector<cell_position> placeholders;
};

// Draws every present cell (its tile, flips and row), absent cells in index 0,
// and cells whose tile is outside the graphic (before first_tile or past its
// last whole tile) as a crossed placeholder in a colour of its own (magenta,
// appended to the palette while there is room). colours: the palette, at most 256.
screen_status render_screen(const tile_arrangement& arrangement, const uint8_t* tiles, size_t tiles_size,
                            const screen_form& form, const palette& colours, screen_picture& out,
                            screen_problem& problem);

// ---- the picture's record ----

// What import needs, kept in the PNG's record chunk ("version=1;kind=screen;...").
struct screen_record {
    std::string graphic;      // the name the picture is of
    std::string tiles;        // the tile graphic's name
    std::string arrangement;  // where the map came from, in the workflow's words
    screen_form form;
    uint32_t map_width = default_map_width;
    uint32_t map_crc = 0;     // CRC-32 of the map's bytes (or text) at export
    uint32_t tiles_crc = 0;   // CRC-32 of the tile graphic's bytes at export
    palette colours;          // the screen's colours (render_screen's, less the placeholder's)
    // Each tile the screen shows (its index in the tile graphic, ascending)
    // and the CRC-32 of its bytes at export: a cell that still shows those
    // bytes was not edited, whatever the tile holds now.
    std::vector<std::pair<uint32_t, uint32_t>> tile_crcs;
};

// The tile_crcs of an arrangement over a tile graphic.
std::vector<std::pair<uint32_t, uint32_t>> shown_tile_crcs(const tile_arrangement& arrangement, const uint8_t* tiles,
                                                           size_t tiles_size, const screen_form& form);

std::string screen_record_text(const screen_record& record);
// True when text is a screen record (its kind), whether sound or not.
bool is_screen_record(const std::string& text);
// Reads a screen record back. Returns true when every field is present and sound.
bool read_screen_record(const std::string& text, screen_record& record);

// CRC-32 (zlib's) of bytes, what the record keeps.
uint32_t screen_crc(const uint8_t* bytes, size_t size);

// ---- import ----

enum screen_import_status {
    screen_import_ok = 0,
    screen_import_size_differs,         // found_* against expected_*
    screen_import_index_outside_palette,// pixel x, y: an index past the image's own palette
    screen_import_colour_not_in_row,    // cell, pixel x, y, value 0xRRGGBB (or wide), row (-1: in no row)
    screen_import_colour_ambiguous,     // cell, pixel x, y, value: two numbers of the row have that colour
    screen_import_tile_conflict,        // tile (the map's number), cells: cells of one tile that now differ
    screen_import_placeholder_edited,   // cell: a placeholder's pixels changed
    screen_import_absent_edited,        // cell: an absent cell that is not all colour 0
    screen_import_tiles_past_range,     // retile: needed tiles, first_tile + needed > 1024
    screen_import_tiles_past_room,      // retile: needed tiles past room
};

struct screen_import_problem {
    screen_import_status status = screen_import_ok;
    cell_position cell;
    uint32_t x = 0, y = 0;
    uint64_t value = 0;
    int row = 0;
    uint32_t tile = 0;
    // A conflict's cells, in screen order: those whose pixels differ from the
    // tile as it is, then those that show it unchanged.
    std::vector<cell_position> cells, unchanged_cells;
    uint32_t expected_width = 0, expected_height = 0, found_width = 0, found_height = 0;
    size_t needed = 0, room = 0;       // tiles
};

struct screen_import_result {
    std::vector<uint8_t> tiles;            // the tile graphic's new bytes
    tile_arrangement arrangement;          // retile: the new map (else the old)
    std::vector<uint32_t> changed_tiles;   // indexes in the tile graphic whose bytes changed or were added
    size_t tiles_before = 0, tiles_after = 0;  // whole tiles
    bool map_changed = false;
};

struct screen_import_request {
    const tile_arrangement* arrangement = nullptr;
    const uint8_t* tiles = nullptr;
    size_t tiles_size = 0;
    screen_form form;
    palette colours;        // the record's
    bool retile = false;
    // retile: the most whole tiles the graphic may hold (0: up to the 10-bit range)
    size_t room = 0;
    // The record's tile_crcs, or null: a tile whose cells all show it as it
    // was exported is left as it is now (another screen may have changed it).
    const std::vector<std::pair<uint32_t, uint32_t>>* exported = nullptr;
};

// Reads the picture back. Without retile the map never changes: each tile is
// taken from the cells that use it, flips undone; cells of one tile whose
// pixels differ are a conflict; tiles no cell uses, and tiles whose cells
// show them as they are, keep their bytes. With retile, cells that show an
// existing tile (with any flips) use it, other pictures get tiles freed by
// this map or appended after the last, and each cell's palette row is the
// first (its own first) that holds its colours. Returns screen_import_ok with
// out set, or another status with problem filled.
screen_import_status screen_from_png(const decoded_png& image, const screen_import_request& request,
                                     screen_import_result& out, screen_import_problem& problem);

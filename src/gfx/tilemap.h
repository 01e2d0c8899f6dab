// Arrangements of tiles on a screen, on buffers: SNES background map entries
// read from and written to their 16-bit words, and the hand-written
// arrangement text for tiles that no map lays out. Nothing here touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A tile number is 10 bits wide in a map entry.
constexpr uint32_t tile_number_limit = 1024;
constexpr int palette_rows = 8;

// One cell of a screen. An absent cell (past a map's last entry on a short
// last row, or "-" in an arrangement text) shows no tile.
struct map_cell {
    bool present = true;
    uint16_t tile = 0;        // 0-1023
    uint8_t palette_row = 0;  // 0-7
    bool priority = false;
    bool h_flip = false;
    bool v_flip = false;
};

// Bits 0-9 the tile, 10-12 the palette row, 13 priority, 14 horizontal flip,
// 15 vertical flip.
map_cell cell_of_entry(uint16_t entry);
uint16_t entry_of_cell(const map_cell& cell);

// Cells row after row, width to a row; the last row may end in absent cells.
struct tile_arrangement {
    uint32_t width = 32;
    uint32_t height = 0;
    std::vector<map_cell> cells;  // width * height
    // The cells that came from entries (a map's size / 2); the rest are padding.
    size_t entries = 0;
};

constexpr uint32_t default_map_width = 32;
// The widest screen taken: 64 is the widest the console shows, larger
// widths serve maps laid out for other purposes.
constexpr uint32_t largest_map_width = 256;

enum tilemap_status {
    tilemap_ok = 0,
    tilemap_empty,        // no entry at all
    tilemap_odd_length,   // a byte left over after the last whole entry
    tilemap_bad_width,    // width 0 or past largest_map_width
};

// Reads a map of 16-bit little-endian entries into a screen width entries
// wide, as many rows as the entries fill (a short last row padded with absent
// cells). Returns a tilemap_status; out is set only on tilemap_ok.
tilemap_status read_tilemap(const uint8_t* data, size_t size, uint32_t width, tile_arrangement& out);

// The entries of the arrangement's present cells in order, two bytes each
// (absent padding after the last entry is left out). The reverse of read_tilemap.
std::vector<uint8_t> tilemap_bytes(const tile_arrangement& arrangement);

// ---- the arrangement text ----
//
// One line a row of cells, words parted by spaces or tabs; "#" starts a
// comment up to the end of the line; lines with no word are skipped. A word is
//   -            an absent cell
//   N            tile N, decimal, or hexadecimal after "0x" or "$"
//   N:R          ... with palette row R (0-7; 0 when not given)
//   followed by any of the letters h (horizontal flip), v (vertical flip) and
//   p (priority), each at most once: "12h", "0x1a:3hv".
// A row shorter than the longest is padded with absent cells. Lines end in LF
// or CR LF; a byte order mark at the start is skipped.

enum arrangement_text_status {
    arrangement_text_ok = 0,
    arrangement_text_empty,          // no cell at all
    arrangement_text_unknown_word,   // a word of no form above
    arrangement_text_tile_too_large, // a tile number past 1023
    arrangement_text_row_too_large,  // a palette row past 7
    arrangement_text_too_wide,       // a line of more than largest_map_width words
    arrangement_text_not_utf8,       // bytes that are no UTF-8 text (a binary file)
};

struct arrangement_text_problem {
    arrangement_text_status status = arrangement_text_ok;
    size_t line = 0;   // counted from 1
    size_t word = 0;   // counted from 1 within the line
    std::string text;  // the word as written (at most 40 bytes of it)
};

// Reads an arrangement text. Returns arrangement_text_ok with out set, or
// another status with problem naming the line and word.
arrangement_text_status read_arrangement_text(const std::string& text, tile_arrangement& out,
                                              arrangement_text_problem& problem);

// The text of an arrangement, one line a row, that reads back to it.
std::string arrangement_text(const tile_arrangement& arrangement);

// The form each graphic is shown in as a picture (depth, tiles a row, where
// its colours come from), kept per graphic in graficos.ini beside data.xml: a
// text a person can read and edit, one section per graphic, one "key = value"
// line per setting. Read and printed on buffers; the caller reads and writes
// the file.
//
// The file:
//   ; comments (whole lines starting with ';' or '#'), blank lines
//   [c1e391]            the graphic's record, 1 to 6 hexadecimal digits
//   bpp = 2             2, 4 or 8
//   width = 16          tiles a row, 1 to 256
//   palette = grey      grey | file PATH | rom HIROM_ADDRESS
//   palette_row = 0     0 to 255
// A graphic shown as a screen (tiles laid out through a map) has besides:
//   tiles = c1e391      the tile graphic's record
//   map = self          self (this graphic is the map) | graphic RECORD |
//                       file PATH | rom HIROM_ADDRESS SIZE (hex) | layout PATH (a text)
//   map_width = 32      entries a row, 1 to 256
//   tile_base = 0       the map's number of the first tile, 0 to 1023
//   row_colours = 0     colours a palette row, 0 (2^bpp) to 256
//   base_colour = 0     palette index of row 0's colour 0, 0 to 255
// A key left out takes its default (4, 16, grey, 0; self, 32, 0, 0, 0). Lines end in LF or CR LF
// and the text is UTF-8 (a byte order mark is skipped); the printed file is
// always CR LF, sections in the order of their records, so it has the same
// bytes on every platform. Keys are read through one table: a further setting
// is one more row and one more field here, and files without its key keep
// their meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char graphic_settings_file_name[] = "graficos.ini";
// More than a project of many thousand graphics needs.
constexpr uint64_t largest_graphic_settings_file = uint64_t{1} << 22;

enum picture_palette_source {
    palette_grey = 0,       // the grey ramp of the depth
    palette_from_file = 1,  // a palette file
    palette_from_rom = 2,   // SNES colours in the project's ROM at a HiROM address
};

struct picture_palette_choice {
    picture_palette_source source = palette_grey;
    std::string file;          // palette_from_file: the path as given (relative to the project's folder)
    // palette_from_file: how a raw file is read where its size fits more than
    // one reading (gfx's palette_raw_reading; 0 by content). Given with the
    // file on the command line; graficos.ini does not keep it.
    int raw_reading = 0;
    uint32_t rom_address = 0;  // palette_from_rom
    int row = 0;               // which run of 2^bpp colours
};

bool operator==(const picture_palette_choice& a, const picture_palette_choice& b);
inline bool operator!=(const picture_palette_choice& a, const picture_palette_choice& b) { return !(a == b); }

constexpr int default_picture_bpp = 4;
constexpr int default_picture_tiles_per_row = 16;

enum arrangement_map_source {
    arrangement_map_self = 0,     // the graphic itself is the map
    arrangement_map_graphic = 1,  // another graphic of the project
    arrangement_map_file = 2,
    arrangement_map_rom = 3,      // in the project's ROM
    arrangement_map_layout = 4,   // a hand-written arrangement text
};

// How a graphic is shown as a screen: its tiles laid out through a map.
struct graphic_arrangement {
    bool arranged = false;         // tiles given: the graphic is a screen
    uint32_t tiles = 0;            // the tile graphic's record
    arrangement_map_source map = arrangement_map_self;
    uint32_t map_graphic = 0;      // arrangement_map_graphic
    std::string map_file;          // arrangement_map_file, arrangement_map_layout
    uint32_t map_rom_address = 0, map_rom_size = 0;  // arrangement_map_rom
    int map_width = 32;
    int tile_base = 0;
    int row_colours = 0;           // 0: 2^bpp
    int base_colour = 0;
};

bool operator==(const graphic_arrangement& a, const graphic_arrangement& b);
inline bool operator!=(const graphic_arrangement& a, const graphic_arrangement& b) { return !(a == b); }

struct graphic_settings {
    uint32_t address = 0;  // the graphic's record, its key in data.xml
    int bpp = default_picture_bpp;
    int tiles_per_row = default_picture_tiles_per_row;
    picture_palette_choice palette;
    graphic_arrangement arrangement;
};

bool same_form(const graphic_settings& a, const graphic_settings& b);  // all but the address

// Every graphic's settings, ascending by address, one entry per address.
using graphic_settings_list = std::vector<graphic_settings>;

enum settings_read_status {
    settings_ok = 0,
    settings_not_utf8,          // the line holds bytes that are no UTF-8
    settings_outside_section,   // a key before the first section
    settings_bad_section,       // "[...]" that holds no record
    settings_section_twice,     // the record's second section (earlier_line: its first)
    settings_not_a_setting,     // neither a section nor "key = value"
    settings_unknown_key,
    settings_key_twice,         // earlier_line: where it was given first
    settings_bad_bpp,
    settings_bad_width,
    settings_bad_palette,       // not grey, file PATH or rom ADDRESS
    settings_bad_palette_address,
    settings_bad_palette_row,
    settings_bad_tiles,          // not a record
    settings_bad_map,            // not self, graphic RECORD, file PATH, rom ADDRESS SIZE or layout PATH
    settings_bad_map_width,
    settings_bad_tile_base,
    settings_bad_row_colours,
    settings_bad_base_colour,
};

struct settings_problem {
    settings_read_status status = settings_ok;
    size_t line = 0;          // counted from 1
    size_t earlier_line = 0;  // settings_section_twice, settings_key_twice
    std::string text;         // what stands there: the key, the value, the section or the line
};

// Reads the file's text. Returns settings_ok with list set (ascending by
// address), or the first problem found with problem filled (list untouched).
settings_read_status read_graphic_settings(const std::string& text, graphic_settings_list& list,
                                           settings_problem& problem);

// The file's bytes for list (in any order; each address once).
std::string graphic_settings_text(const graphic_settings_list& list);

// report_failure with the problem's message, which names the file and the line. Returns 1.
int report_settings_problem(const settings_problem& problem);

// The settings of the graphic at address, or null.
const graphic_settings* find_graphic_settings(const graphic_settings_list& list, uint32_t address);
// Puts settings in (replacing those of its address), keeping the order.
void put_graphic_settings(graphic_settings_list& list, const graphic_settings& settings);
// Drops the settings of address; true when there were some.
bool drop_graphic_settings(graphic_settings_list& list, uint32_t address);

// True when the file can hold path as a palette's: UTF-8, not empty, no
// control characters and no blanks at either end (a line keeps it as it is).
bool storable_palette_path(const std::string& path);

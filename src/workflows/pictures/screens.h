// Screens of a project: a tile graphic laid out through a map (another
// graphic, a file, a place in the ROM, or a hand-written arrangement) and
// exported as one picture in imagens, then imported back into the tiles, and
// with retile into the map too. Each returns 0, or 1 with the message through
// report_failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workflows/pictures/pictures.h"

enum screen_map_source {
    map_from_graphic = 0,  // a graphic of the project
    map_from_file = 1,     // a file of map entries
    map_from_rom = 2,      // map entries in the project's ROM at a HiROM address
    map_from_layout = 3,   // a hand-written arrangement text
};

// Where a screen's map is, as the user names it.
struct screen_map_choice {
    screen_map_source source = map_from_graphic;
    std::string graphic;       // map_from_graphic: the map graphic's name
    std::string file;          // map_from_file, map_from_layout
    uint32_t rom_address = 0;  // map_from_rom
    uint32_t rom_size = 0;
};

struct screen_export_options {
    screen_map_choice map;
    std::string tiles;               // the tile graphic's name
    int bpp = 4;
    uint32_t map_width = 32;
    uint32_t first_tile = 0;         // the map's number of the tile graphic's first tile
    uint32_t colours_per_row = 0;    // 0: 2^bpp
    uint32_t base_colour = 0;
    picture_palette_choice palette;  // its row is not used: each cell has its own
    // As export_pictures: refuse to write over a picture that holds an edit.
    bool keep_edited_pictures = false;
};

struct screen_report {
    int written = 0;
    std::string place;                   // the folder, or the files, written
    std::string picture;                 // the picture's path
    std::vector<std::string> placeholders;  // "(column, row) tile N", cells drawn as placeholders
    std::string tiles_path;              // the tile graphic's file
    size_t tiles_changed = 0, tiles_before = 0, tiles_after = 0;
    bool map_changed = false;
    std::vector<std::string> edited_files;  // export refused for an edit
};

// The picture a map choice gives: imagens/grafico_KEY.png for a map graphic,
// imagens/tela_NAME.png for a file or a text (NAME: its name less the
// extension), imagens/tela_ADDRESS.png for a place in the ROM.
std::string screen_picture_path(const screen_map_choice& map, const std::string& map_key);

// Draws the screen and writes its picture, recording what import needs.
// Refuses a map that names itself as its tiles, maps of odd length, an
// arrangement text with a fault (its line and word named), a palette too
// short for a row a cell uses; cells whose tile lies outside the tile graphic
// are drawn as placeholders and listed in report->placeholders.
int export_screen(const screen_export_options& options, screen_report* report);

struct screen_import_options {
    screen_map_choice map;  // which picture: the one export_screen wrote for it
    bool retile = false;
    size_t room = 0;        // retile: most whole tiles the tile graphic may hold (0: the 10-bit range)
};

// Reads the screen's picture and writes the tile graphic (only when a tile
// changed); with retile, the map graphic or file and the picture's record
// too. The map and the tile graphic are read again and must be as they were
// at export (the map) or agree with the record (tiles each cell shows). Every
// check comes before the first write.
int import_screen(const screen_import_options& options, screen_report* report);

// For import_pictures: the outputs a screen picture (png, already read from
// picture_path) gives, added to outputs. Returns 0, or 1 with the failure reported.
struct project_reading;
struct file_identity;
struct planned_output;
int plan_screen_import(const std::string& picture_path, const std::vector<uint8_t>& png, bool retile, size_t room,
                       const project_reading& reading, std::vector<file_identity>& inputs,
                       std::vector<planned_output>& outputs, screen_report* report);

// Adds output to outputs; when another output already goes to its path, the
// two are merged byte by byte against base (the file as it is): a byte only
// one of them changed takes that change. Two changes of one byte that
// disagree, or of the length, are refused. Returns 0, or 1 with the failure reported.
int add_picture_output(std::vector<planned_output>& outputs, planned_output output, const std::vector<uint8_t>& base);

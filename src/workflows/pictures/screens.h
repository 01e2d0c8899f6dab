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

// Where a screen's map is.
struct screen_map_choice {
    screen_map_source source = map_from_graphic;
    std::string graphic;       // map_from_graphic: the map graphic's name
    std::string file;          // map_from_file, map_from_layout
    uint32_t rom_address = 0;  // map_from_rom
    uint32_t rom_size = 0;
};

struct screen_report {
    std::string picture;                    // the picture's path
    std::vector<std::string> placeholders;  // "(column, row) tile N", cells drawn as placeholders
    std::string tiles_path;                 // import: the tile graphic's file
    size_t tiles_changed = 0, tiles_before = 0, tiles_after = 0;
    bool map_changed = false;
};

struct graphic_arrangement;

// The arrangement named by the tile graphic's name (a record, "grafico_KEY.bin"
// or "imagens/grafico_KEY.png") and the map; the map's form (width, tile
// base, colours) is out's as given. Returns 0, or 1 with the failure reported.
int screen_arrangement_of(const std::string& tiles, const screen_map_choice& map, graphic_arrangement& out);

struct project_reading;
struct project_entry;
struct file_identity;
struct planned_output;
struct graphic_settings;

// For export_pictures: the picture of the graphic entry shown as a screen
// (form.arrangement.arranged), in imagens/grafico_KEY.png, recording what
// import needs. Refuses a map that is its own tiles, maps of odd length, an
// arrangement text with a fault (its line and word named), a palette too
// short for a row a cell uses; cells whose tile lies outside the tile graphic
// are drawn as placeholders and listed in report->placeholders. With
// check_edited, edited is set when a picture there shows other pixels.
// Returns 0, or 1 with the failure reported.
int plan_screen_export(const project_entry& entry, const graphic_settings& form, const project_reading& reading,
                       std::vector<file_identity>& inputs, bool check_edited, planned_output& output, bool& edited,
                       screen_report* report);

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

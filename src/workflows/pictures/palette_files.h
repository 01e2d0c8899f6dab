// Palette files and savestates as the jobs read them, and the palette of any
// source written as a file for the editors (gmtool palette).
#pragma once

#include <string>
#include <vector>

#include "base/files.h"
#include "gfx/palette_sources.h"
#include "gfx/tiles.h"

// The largest palette source read: a savestate that is not compressed.
constexpr uint64_t largest_palette_source = uint64_t{1} << 24;

// Reads the palette file or savestate at path whole (a regular file of at most
// largest_palette_source bytes) and recognises it. The file's identity is
// added to inputs when given; warnings (rounded colours...) are appended to
// warnings when given. Returns 0, or 1 with the failure reported naming the
// file (nothing is ever written).
int read_palette_file(const std::string& path, palette_raw_reading reading, palette_colours& out,
                      std::vector<file_identity>* inputs, std::vector<std::string>* warnings);

// Row `row` of 2^bpp colours of a palette read from path (for the messages).
// Returns 0, or 1 with the failure reported when the source is too short.
int palette_row_of(const palette_colours& colours, const std::string& path, int bpp, int row, palette& out);

struct palette_export_options {
    std::string source;
    std::string output;
    palette_raw_reading reading = raw_by_content;
    bool format_given = false;
    palette_file_format format = palette_file_gimp;  // when format_given
    int bpp = 0;    // 0: every colour of the source; else with row, one row of 2^bpp
    int row = 0;
};

struct palette_export_report {
    std::string source_name;  // what the source was recognised as
    palette_file_format format = palette_file_gimp;
    size_t colours = 0;
    std::vector<std::string> warnings;
};

// The format an output's name asks for: .gpl, .act, .pal (JASC-PAL), .bin or
// .cgr (raw SNES). False for any other name.
bool palette_format_of_name(const std::string& path, palette_file_format& format);
// True when format may be written under path's name (a .pal may be JASC-PAL
// or raw SNES colours; any other known extension names one format).
bool palette_format_fits_name(const std::string& path, palette_file_format format);

// Reads options.source and writes its palette (at most 256 colours) to
// options.output in the format given or the one its name asks for. The output
// may not be the source (links and hard links resolved), and is replaced
// atomically. Returns 0, or 1 with the failure reported (nothing written).
int export_palette_file(const palette_export_options& options, palette_export_report* report);

// Graphics as pictures, in the working folder: every graphic data.xml lists
// (or the named ones) exported to imagens/grafico_XXXXXX.png, PNGs imported
// back into arquivos/grafico_XXXXXX.bin, and the catalogue page beside
// data.xml. Each returns 0, or 1 with the message through report_failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/palette_sources.h"
#include "gfx/tiles.h"

enum picture_palette_source {
    palette_grey = 0,       // the grey ramp of the depth
    palette_from_file = 1,  // a palette file or an emulator's savestate, recognised by its content
    palette_from_rom = 2,   // SNES colours in the project's ROM at a HiROM address
};

struct picture_palette_choice {
    picture_palette_source source = palette_grey;
    std::string file;          // palette_from_file
    palette_raw_reading reading = raw_by_content;  // palette_from_file: how raw bytes are read where the size leaves it open
    uint32_t rom_address = 0;  // palette_from_rom
    int row = 0;               // which run of 2^bpp colours
};

struct picture_export_options {
    int bpp = 4;
    int tiles_per_row = 16;
    picture_palette_choice palette;
    std::vector<std::string> graphics;  // empty: all; else addresses or file names
    // Refuse, before writing anything, to write over PNGs that hold other
    // pixels than the graphic files (edits not imported yet); gmtool keeps
    // them unless --force.
    bool keep_edited_pictures = false;
};

struct picture_import_options {
    int bpp = 0;                        // 0: the depth each PNG records
    std::vector<std::string> graphics;  // empty: every listed graphic that has a PNG
};

struct pictures_report {
    int written = 0;        // files written (also when a write failed after them)
    std::string place;      // the folder or the page written
    std::vector<std::string> edited_files;       // export refused for edits: every such PNG, in data.xml's order
    std::vector<std::string> unchecked_colours;  // import: PNGs without the export's record, read by their values
    std::vector<std::string> without_preview;    // catalogue: graphic files too large for a preview
    std::vector<std::string> palette_warnings;   // export and catalogue: the palette file's warnings (rounded colours...), whole texts
};

// What every job below checks before it writes anything: data.xml is usable,
// each key is one to six hexadecimal digits and each record is listed once,
// the names given are listed, the palette can be had (a ROM read with
// insertion's messages), every input is a regular file that can be read, and
// every output is missing or a replaceable regular file that is neither the
// project's ROM nor one of the job's inputs (links and hard links resolved)
// in a folder that is one. Only then is anything written, each file whole (a
// temporary file, then a rename). Each returns 0, or 1 with the message
// through report_failure.

// Writes one PNG per selected graphic; never writes in arquivos. A graphic
// whose picture would pass largest_picture_pixels, the most import takes, is
// refused; so, with keep_edited_pictures, are PNGs that hold other pixels.
int export_pictures(const picture_export_options& options, pictures_report* report);

// Reads and checks every selected PNG, then replaces the graphic files. A PNG
// without the export's record (options.bpp given) keeps the existing file's
// length and bytes past its last whole tile; it is listed in
// report->unchecked_colours, as its colour order could not be checked.
int import_pictures(const picture_import_options& options, pictures_report* report);

// Writes catalogo.html beside data.xml: previews at 2bpp and 4bpp with the
// palette's row for each depth (a graphic too large for them is listed
// without, and named in report->without_preview). Addresses and packed sizes
// are those data.xml records (pos_data, size_data); unpacked sizes are the files'.
int write_catalogue(const picture_palette_choice& palette_choice, pictures_report* report);

// The palette of depth bpp for a choice; rom_path serves palette_from_rom
// (read whole; a copier header is skipped by the loading rule: a size that is
// no multiple of 0x8000). Returns 0, or 1 with the failure reported.
int resolve_palette(const picture_palette_choice& choice, int bpp, const std::string& rom_path, palette& out);

// Graphics as pictures, in the working folder: every graphic data.xml lists
// (or the named ones) exported to imagens/grafico_XXXXXX.png, PNGs imported
// back into arquivos/grafico_XXXXXX.bin, and the catalogue page beside
// data.xml. Each returns 0, or 1 with the message through report_failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/tiles.h"

constexpr const char pictures_folder[] = "imagens";
constexpr const char catalogue_file_name[] = "catalogo.html";

// "imagens<sep>grafico_KEY.png", the picture of the graphic whose key is KEY.
std::string picture_file_path(const std::string& key);

enum picture_palette_source {
    palette_grey = 0,       // the grey ramp of the depth
    palette_from_file = 1,  // SNES colours in a file
    palette_from_rom = 2,   // SNES colours in the project's ROM at a HiROM address
};

struct picture_palette_choice {
    picture_palette_source source = palette_grey;
    std::string file;          // palette_from_file
    uint32_t rom_address = 0;  // palette_from_rom
    int row = 0;               // which run of 2^bpp colours
};

struct picture_export_options {
    int bpp = 4;
    int tiles_per_row = 16;
    picture_palette_choice palette;
    std::vector<std::string> graphics;  // empty: all; else addresses or file names
};

struct picture_import_options {
    int bpp = 0;                        // 0: the depth each PNG records
    std::vector<std::string> graphics;  // empty: every listed graphic that has a PNG
};

struct pictures_report {
    int written = 0;        // files written
    std::string place;      // the folder or the page written
};

// Writes one PNG per selected graphic (each whole: a temporary file, then a
// rename). Fails, leaving the PNGs written before, when data.xml is unusable,
// a name is not listed, the palette cannot be had, or a file cannot be read
// or written. Never writes in arquivos.
int export_pictures(const picture_export_options& options, pictures_report* report);

// Reads and checks every selected PNG first; only when all are sound does it
// replace the graphic files, each whole. A refused PNG leaves arquivos as it was.
int import_pictures(const picture_import_options& options, pictures_report* report);

// Writes catalogo.html beside data.xml: previews at 2bpp and 4bpp with the
// palette's row for each depth. Addresses and packed sizes are those data.xml
// records (pos_data, size_data); unpacked sizes are the files'.
int write_catalogue(const picture_palette_choice& palette_choice, pictures_report* report);

// The palette of depth bpp for a choice; rom_path serves palette_from_rom
// (read whole; a copier header is skipped by the loading rule: a size that is
// no multiple of 0x8000). Returns 0, or 1 with the failure reported.
int resolve_palette(const picture_palette_choice& choice, int bpp, const std::string& rom_path, palette& out);

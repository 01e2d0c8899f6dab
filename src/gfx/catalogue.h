// The catalogue page: one self-contained HTML file that lists every graphic of
// a project with its names, addresses, sizes and small previews, a filter box
// and a large view. Built on buffers; the caller writes it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/tiles.h"

constexpr int catalogue_tiles_per_row_default = 16;

struct catalogue_graphic {
    std::string file_name;       // "grafico_c1e391.bin"
    std::string record_text;     // the graphic's pointer text in data.xml
    uint32_t record_address = 0;
    bool has_rom_address = false;
    uint32_t rom_address = 0;    // where its packed stream lies (HiROM)
    bool has_packed_size = false;
    uint32_t packed_size = 0;
    const uint8_t* bytes = nullptr;  // the graphic file's bytes, owned by the caller
    size_t size = 0;
    // The graphic's own colours for the 2bpp and 4bpp previews (2^bpp each),
    // owned by the caller; null: the page's.
    const palette* two_bpp = nullptr;
    const palette* four_bpp = nullptr;
    // The form the graphic has settings for, shown beside it as settings_text
    // and previewed in it (own_bpp 0: none, the cell says so).
    std::string settings_text;
    int own_bpp = 0;
    int own_tiles_per_row = catalogue_tiles_per_row_default;
    const palette* own_colours = nullptr;  // 2^own_bpp colours
    // A graphic shown as a screen: the screen's PNG (drawn by the caller),
    // shown in place of the preview in its own form, and beside it the sheet
    // of the tiles it draws from (sheet_size bytes at own_bpp, own_tiles_per_row
    // a row, in own_colours). Owned by the caller.
    const std::vector<uint8_t>* screen_png = nullptr;
    uint32_t screen_width = 0;
    const uint8_t* sheet_bytes = nullptr;
    size_t sheet_size = 0;
};

// Tiles a row in the 2bpp and 4bpp previews (fewer for a graphic of fewer tiles).
constexpr int catalogue_tiles_per_row = catalogue_tiles_per_row_default;

// True when both previews of a graphic of size bytes stay within
// largest_picture_pixels; a larger graphic is listed without them.
bool catalogue_preview_fits(size_t size);
// The same for the preview in a graphic's own form.
bool catalogue_own_preview_fits(size_t size, int bpp, int tiles_per_row);

// Builds the page into page: previews are PNGs in data: URIs, drawn with
// each graphic's own colours or else two_bpp (4 colours) and four_bpp (16
// colours), and in the graphic's own form when it has one. The page fetches nothing:
// its style and script are inline. Reads a filter from the address's fragment
// ("#filtro=TEXT") and opens the large view of "#ver=RECORD". Returns 0, or 1
// with fault set (libpng's message) when a preview could not be encoded.
int catalogue_page(const std::vector<catalogue_graphic>& graphics, const palette& two_bpp,
                   const palette& four_bpp, std::string& page, std::string& fault);

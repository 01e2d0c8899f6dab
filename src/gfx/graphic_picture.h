// A graphic file's bytes as an indexed PNG and back: the export that keeps
// everything import needs, and the import that accepts what image editors
// save (their indexed, greyscale or RGB variants of the same colours) and
// refuses the rest with the first offending pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/png_image.h"
#include "gfx/tiles.h"

// The picture of size bytes at bpp, tiles_per_row tiles a row: its sides,
// and whether it stays within largest_picture_pixels, the most import takes.
bool picture_fits(size_t size, int bpp, int tiles_per_row, uint32_t& width, uint32_t& height);

// What import needs to turn a picture back into the graphic's bytes, kept in a
// tEXt chunk with the keyword picture_record_keyword.
struct picture_record {
    std::string graphic;          // the graphic's name text (its pointer text in data.xml)
    int bpp = 4;
    int tiles_per_row = 16;
    size_t length = 0;            // the graphic file's exact length
    std::vector<uint8_t> tail;    // its bytes past the last whole tile
    palette colours;              // the palette exported, 2^bpp colours
};

// "version=1;graphic=...;bpp=4;tiles_per_row=16;length=N;tail=HEX;palette=RRGGBB,..."
std::string picture_record_text(const picture_record& record);
// Reads that text back. Returns true when every field is present and sound
// (depth 2/4/8, 1 to 256 tiles a row, a tail shorter than a tile that fits the
// length, 2^bpp colours); record is set only then.
bool read_picture_record(const std::string& text, picture_record& record);

// Encodes bytes as layout's tiles (bpp, tiles_per_row; tiles counted from
// size) with colours (2^bpp), recording graphic's name, the exact length and
// the bytes past the last whole tile. Returns 0, or 1 with fault set (also
// for a picture that does not fit).
int png_from_graphic(const uint8_t* bytes, size_t size, const std::string& graphic, int bpp, int tiles_per_row,
                     const palette& colours, std::vector<uint8_t>& png, std::string& fault);

enum graphic_import_status {
    import_ok = 0,
    import_not_png,                // no PNG signature
    import_damaged,                // libpng refused it (fault)
    import_too_large,              // found_width x found_height
    import_needs_depth,            // no record and no depth given
    import_bad_record,             // the record chunk does not read back
    import_record_damaged,         // a chunk keyed for the record was dropped as damaged (fault: its type)
    import_other_graphic,          // the record names another graphic (other)
    import_depth_differs,          // the depth given is not the record's (expected_bpp = record's)
    import_size_differs,           // found_* against expected_*
    import_not_tiles,              // no record, and the sides are no multiples of 8
    import_value_out_of_range,     // x, y, value (an index past 2^bpp, without a record)
    import_index_outside_palette,  // x, y, value (an index past the image's own palette)
    import_colour_not_in_palette,  // x, y, value (0xRRGGBB, or wide_colour_flag | 48 bits)
    import_colour_ambiguous,       // x, y, value
    import_past_last_tile,         // x, y, value: a cell after the last tile that is not colour 0
    import_screen_picture,         // the record is a screen's (screen.h): it goes back through its map
};

struct graphic_import_problem {
    graphic_import_status status = import_ok;
    uint32_t x = 0, y = 0;
    uint64_t value = 0;
    int expected_bpp = 0, given_bpp = 0;  // the record's depth; the depth given (0: none)
    uint32_t expected_width = 0, expected_height = 0, found_width = 0, found_height = 0;
    std::string other;   // graphic the record names
    std::string fault;   // libpng's message
    // No record: pixel values were taken as colour numbers (on import_ok), or
    // the size expected is that of expected_length bytes (import_size_differs).
    bool without_record = false;
    size_t expected_length = 0;
    bool other_rows = false;  // on import_ok: taken with other rows of tiles than its export (other_rows asked)
};

// Rebuilds a graphic's bytes from a PNG. graphic is the name the PNG must be
// of (its record's graphic, when it has one); given_bpp is 0 or the depth the
// user gave, needed when the PNG has no record: then it is read against the
// grey ramp or its own indices, at width / 8 tiles a row, and its length is
// that of existing (the graphic file as it is, when there is one: the picture
// must have the size its whole tiles give, its bytes past the last whole tile
// are kept, and the cells past its last tile must be colour 0), else all the
// picture's tiles; pixels of a picture that is not indexed are matched to
// colours_without_record (2^given_bpp colours) when given, else to the grey
// ramp. With a record, each pixel is read by its index while the image's
// palette holds the exported colour there, otherwise by its colour, matched
// to the exported palette. With other_rows, a picture of the expected width
// with more or fewer whole rows of tiles is taken too: the graphic becomes all
// its cells' tiles (problem.other_rows says so). Returns import_ok with bytes
// set, or another graphic_import_status with problem filled (bytes untouched).
graphic_import_status graphic_from_png(const uint8_t* png, size_t size, const std::string& graphic, int given_bpp,
                                       std::vector<uint8_t>& bytes, graphic_import_problem& problem,
                                       const std::vector<uint8_t>* existing = nullptr,
                                       const palette* colours_without_record = nullptr, bool other_rows = false);

// "RRGGBB", or "RRRRGGGGBBBB" for a wide colour: a pixel value of a problem.
std::string colour_value_text(uint64_t value);

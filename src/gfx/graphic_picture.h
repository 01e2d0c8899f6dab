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

// Encodes bytes as layout's tiles (bpp, tiles_per_row; tiles counted from
// size) with colours (2^bpp), recording graphic's name, the exact length and
// the bytes past the last whole tile. Returns 0, or 1 with fault set.
int png_from_graphic(const uint8_t* bytes, size_t size, const std::string& graphic, int bpp, int tiles_per_row,
                     const palette& colours, std::vector<uint8_t>& png, std::string& fault);

enum graphic_import_status {
    import_ok = 0,
    import_not_png,                // no PNG signature
    import_damaged,                // libpng refused it (fault)
    import_too_large,              // found_width x found_height
    import_needs_depth,            // no record and no depth given
    import_bad_record,             // the record chunk does not read back
    import_other_graphic,          // the record names another graphic (other)
    import_depth_differs,          // the depth given is not the record's (expected_bpp = record's)
    import_size_differs,           // found_* against expected_*
    import_not_tiles,              // no record, and the sides are no multiples of 8
    import_value_out_of_range,     // x, y, value (an index past 2^bpp, without a record)
    import_index_outside_palette,  // x, y, value (an index past the image's own palette)
    import_colour_not_in_palette,  // x, y, value (0xRRGGBB, or wide_colour_flag | 48 bits)
    import_colour_ambiguous,       // x, y, value
    import_past_last_tile,         // x, y, value: a cell after the last tile that is not colour 0
};

struct graphic_import_problem {
    graphic_import_status status = import_ok;
    uint32_t x = 0, y = 0;
    uint64_t value = 0;
    int expected_bpp = 0, given_bpp = 0;  // the record's depth; the depth given (0: none)
    uint32_t expected_width = 0, expected_height = 0, found_width = 0, found_height = 0;
    std::string other;   // graphic the record names
    std::string fault;   // libpng's message
};

// Rebuilds a graphic's bytes from a PNG. graphic is the name the PNG must be
// of (its record's graphic, when it has one); given_bpp is 0 or the depth the
// user gave, needed when the PNG has no record (then its length is its
// tiles, at width / 8 tiles a row, read against the grey ramp or its own
// indices). With a record, each pixel is read by its index while the image's
// palette holds the exported colour there, otherwise by its colour, matched
// to the exported palette. Returns import_ok with bytes set, or another
// graphic_import_status with problem filled (bytes untouched).
graphic_import_status graphic_from_png(const uint8_t* png, size_t size, const std::string& graphic, int given_bpp,
                     std::vector<uint8_t>& bytes, graphic_import_problem& problem);

// "RRGGBB", or "RRRRGGGGBBBB" for a wide colour: a pixel value of a problem.
std::string colour_value_text(uint64_t value);

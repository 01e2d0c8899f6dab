// PNG on buffers through libpng: indexed pictures out, and whatever an image
// editor saves back in (indexed, greyscale, RGB, with or without alpha), read
// into one value a pixel. Also the text record export leaves in each PNG so
// that import can rebuild the graphic's exact bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/tiles.h"

// What import needs to turn a picture back into the graphic's bytes, kept in a
// tEXt chunk with this keyword.
constexpr const char picture_record_keyword[] = "gmtools";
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

// Encodes picture as an indexed PNG of bit depth bpp with colours (2^bpp
// entries) and, when record_text is not empty, a tEXt chunk holding it.
// compression_level is zlib's (0-9). Returns 0, or 1 with fault set (libpng's
// message: no memory, or a picture whose values do not fit).
int encode_indexed_png(const indexed_picture& picture, int bpp, const palette& colours,
                       const std::string& record_text, int compression_level, std::vector<uint8_t>& png,
                       std::string& fault);

enum png_kind { png_indexed = 0, png_greyscale = 1, png_truecolour = 2 };

// A pixel of a greyscale or truecolour PNG as 0xRRGGBB; a 16-bit sample that
// is no 8-bit value widened (v * 257) marks the pixel with wide_colour_flag
// and keeps the three 16-bit samples below it (for the message).
constexpr uint64_t wide_colour_flag = uint64_t{1} << 62;

struct decoded_png {
    uint32_t width = 0;
    uint32_t height = 0;
    png_kind kind = png_indexed;
    int bit_depth = 0;                // as stored
    std::vector<uint64_t> values;     // per pixel: palette index (indexed) or colour (above)
    palette image_palette;            // PLTE of an indexed PNG (may be shorter than 2^depth)
    bool has_record = false;          // a tEXt/zTXt/iTXt chunk with picture_record_keyword
    std::string record_text;
};

enum png_read_status {
    png_read_ok = 0,
    png_not_png = 1,     // no PNG signature
    png_damaged = 2,     // libpng refused it (fault holds its message)
    png_too_large = 3,   // more than 2^22 pixels (libpng itself refuses sides past 1000000)
};

// Decodes a whole PNG from memory. Returns a png_read_status; out is complete
// only on png_read_ok. Never reads outside data.
png_read_status decode_png(const uint8_t* data, size_t size, decoded_png& out, std::string& fault);

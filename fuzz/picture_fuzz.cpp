// Import on arbitrary files: whatever a PNG holds (damaged chunks, odd colour
// types and depths, records that lie), the reading never goes outside the
// buffer, and what it accepts has the length its record or its tiles give and
// comes back unchanged through an export at the same depth and width.
//
// Input: one byte choosing the depth given (0, 2, 4 or 8 by its low two bits),
// then the file.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "gfx/graphic_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    if (n < 1)
        return 0;
    static const int depths[4] = {0, 2, 4, 8};
    int given = depths[data[0] & 3];
    // The file in a buffer of its exact size, so that any read past it is caught.
    std::vector<uint8_t> file(data + 1, data + n);
    std::vector<uint8_t> bytes;
    graphic_import_problem problem;
    if (graphic_from_png(file.data(), file.size(), "c1e391", given, bytes, problem) != import_ok)
        return 0;
    decoded_png image;
    std::string fault;
    FUZZ_CHECK(decode_png(file.data(), file.size(), image, fault) == png_read_ok);
    picture_record record;
    int bpp = given;
    int per_row = static_cast<int>(image.width / 8);
    if (image.has_record) {
        FUZZ_CHECK(read_picture_record(image.record_text, record));
        FUZZ_CHECK(bytes.size() == record.length);
        bpp = record.bpp;
        per_row = record.tiles_per_row;
    } else {
        FUZZ_CHECK(bytes.size() == static_cast<size_t>(image.width / 8) * (image.height / 8) * tile_bytes(bpp));
    }
    per_row = per_row > 256 ? 256 : per_row;  // the widest a record keeps
    std::vector<uint8_t> png;
    FUZZ_CHECK(png_from_graphic(bytes.data(), bytes.size(), "c1e391", bpp, per_row, grey_ramp(bpp), png, fault) == 0);
    std::vector<uint8_t> back;
    FUZZ_CHECK(graphic_from_png(png.data(), png.size(), "c1e391", 0, back, problem) == import_ok);
    FUZZ_CHECK(back == bytes);
    return 0;
}

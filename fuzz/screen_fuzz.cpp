// The arrangement text and the map reader on arbitrary bytes, and a screen
// drawn from any map read back: never a read outside the buffers, what reads
// back writes the same, and an unedited screen imports to the same tiles and
// map, with and without retile.
//
// Input: one byte choosing the reader (even: the arrangement text; odd: a map,
// its next byte the width less one, the one after the depth by its low two
// bits and the first tile number by the rest), then the bytes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gfx/screen.h"
#include "gfx/tilemap.h"

namespace {

void check_text(const uint8_t* data, size_t n)
{
    std::string text(reinterpret_cast<const char*>(data), n);
    tile_arrangement arrangement;
    arrangement_text_problem problem;
    if (read_arrangement_text(text, arrangement, problem) != arrangement_text_ok) {
        FUZZ_CHECK(problem.text.size() <= 40);
        return;
    }
    FUZZ_CHECK(arrangement.cells.size() == size_t{arrangement.width} * arrangement.height);
    tile_arrangement again;
    FUZZ_CHECK(read_arrangement_text(arrangement_text(arrangement), again, problem) == arrangement_text_ok);
    FUZZ_CHECK(again.width == arrangement.width && again.height == arrangement.height);
    for (size_t i = 0; i < again.cells.size(); ++i) {
        FUZZ_CHECK(again.cells[i].present == arrangement.cells[i].present);
        FUZZ_CHECK(!again.cells[i].present || entry_of_cell(again.cells[i]) == entry_of_cell(arrangement.cells[i]));
    }
}

void check_map(const uint8_t* data, size_t n)
{
    if (n < 2)
        return;
    static const int depths[4] = {2, 4, 8, 4};
    uint32_t width = static_cast<uint32_t>(data[0]) + 1;
    screen_form form;
    form.bpp = depths[data[1] & 3];
    form.first_tile = static_cast<uint32_t>(data[1] >> 2) * 16;
    std::vector<uint8_t> bytes(data + 2, data + n);
    tile_arrangement map;
    if (read_tilemap(bytes.data(), bytes.size(), width, map) != tilemap_ok)
        return;
    FUZZ_CHECK(tilemap_bytes(map) == bytes);
    // Twelve tiles of fixed noise, eight rows of distinct colours.
    std::vector<uint8_t> tiles(12 * tile_bytes(form.bpp));
    uint32_t seed = 7;
    for (auto& b : tiles) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    palette colours(form.bpp == 8 ? 256 : size_t{8} << form.bpp);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = rgb_colour{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), 200};
    screen_picture drawn;
    screen_problem problem;
    if (render_screen(map, tiles.data(), tiles.size(), form, colours, drawn, problem) != screen_ok) {
        FUZZ_CHECK(problem.status == screen_too_large);
        return;
    }
    decoded_png image;
    image.width = drawn.picture.width;
    image.height = drawn.picture.height;
    image.values.assign(drawn.picture.pixels.begin(), drawn.picture.pixels.end());
    image.image_palette = drawn.colours;
    for (bool retile : {false, true}) {
        screen_import_request request;
        request.arrangement = &map;
        request.tiles = tiles.data();
        request.tiles_size = tiles.size();
        request.form = form;
        request.colours = colours;
        request.retile = retile;
        screen_import_result result;
        screen_import_problem import_problem;
        FUZZ_CHECK(screen_from_png(image, request, result, import_problem) == screen_import_ok);
        FUZZ_CHECK(result.tiles == tiles);
        FUZZ_CHECK(tilemap_bytes(result.arrangement) == bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    if (n < 1)
        return 0;
    if (data[0] % 2 == 0)
        check_text(data + 1, n - 1);
    else
        check_map(data + 1, n - 1);
    return 0;
}

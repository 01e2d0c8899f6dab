/*
 * Turns a graphic's raw tile bytes into an indexed PNG that carries a text record, and rebuilds
 * those bytes from a PNG that may have been edited. Import decodes the image, takes the layout
 * from the record or, without one, from the given depth and the picture's sides, then maps each
 * pixel to a colour number and packs the numbers into tiles. The first check that fails sets the
 * status in the problem struct and ends the import; the caller's bytes are replaced only after the
 * last pixel has passed.
 */
#include "gfx/graphic_picture.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

int png_from_graphic(const uint8_t* bytes, size_t size, const std::string& graphic, int bpp, int tiles_per_row,
                     const palette& colours, std::vector<uint8_t>& png, std::string& fault)
{
    tile_layout layout;
    layout.bpp = bpp;
    layout.tiles_per_row = tiles_per_row;
    // Division rounds down, so a partial tile at the end is left out of the picture and travels in
    // the record's tail. With 32-byte tiles, 100 bytes give 3 tiles and a 4-byte tail.
    layout.tiles = size / tile_bytes(bpp);
    picture_record record;
    record.graphic = graphic;
    record.bpp = bpp;
    record.tiles_per_row = tiles_per_row;
    record.length = size;
    record.tail.assign(bytes + layout.tiles * tile_bytes(bpp), bytes + size);
    record.colours = colours;
    indexed_picture picture;
    tiles_to_picture(bytes, layout, picture);
    return encode_indexed_png(picture, bpp, colours, picture_record_text(record), 6, png, fault);
}

std::string colour_value_text(uint64_t value)
{
    // Twelve digits and the terminator fit. Masking drops the flag bit, so 0xFF8000 prints as
    // ff8000 and a wide value as three groups of four digits.
    char text[24];
    if (value & wide_colour_flag)
        std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(value & 0xFFFFFFFFFFFFull));
    else
        std::snprintf(text, sizeof text, "%06llx", static_cast<unsigned long long>(value & 0xFFFFFF));
    return text;
}

namespace {

constexpr int colour_missing = -1;
constexpr int colour_twice = -2;

// Colour number of each colour of a palette: its index, or colour_twice.
std::unordered_map<uint64_t, int> colour_numbers(const palette& colours)
{
    std::unordered_map<uint64_t, int> numbers;
    for (size_t i = 0; i < colours.size(); ++i) {
        auto placed = numbers.emplace(colour_code(colours[i]), static_cast<int>(i));
        // A colour held by two entries gives no single number to go back to, so it is marked
        // instead of keeping the first index. Black at 0 and 5 leaves black mapped to
        // colour_twice.
        if (!placed.second)
            placed.first->second = colour_twice;
    }
    return numbers;
}

int number_of(const std::unordered_map<uint64_t, int>& numbers, uint64_t colour)
{
    auto found = numbers.find(colour);
    return found == numbers.end() ? colour_missing : found->second;
}

graphic_import_status fail_at(graphic_import_problem& problem, graphic_import_status status, uint32_t x, uint32_t y,
                              uint64_t value)
{
    problem.status = status;
    problem.x = x;
    problem.y = y;
    problem.value = value;
    return status;
}

}  // namespace

graphic_import_status graphic_from_png(const uint8_t* png, size_t size, const std::string& graphic, int given_bpp,
                     std::vector<uint8_t>& bytes, graphic_import_problem& problem)
{
    problem = graphic_import_problem();
    problem.given_bpp = given_bpp;
    decoded_png image;
    png_read_status read = decode_png(png, size, image, problem.fault);
    if (read != png_read_ok) {
        problem.found_width = image.width;
        problem.found_height = image.height;
        switch (read) {
        case png_not_png: return problem.status = import_not_png;
        case png_too_large: return problem.status = import_too_large;
        case png_damaged:
        case png_read_ok: break;
        }
        return problem.status = import_damaged;
    }

    picture_record record;
    tile_layout layout;
    size_t length = 0;
    if (image.has_record) {
        if (!read_picture_record(image.record_text, record))
            return problem.status = import_bad_record;
        if (record.graphic != graphic) {
            problem.other = record.graphic;
            return problem.status = import_other_graphic;
        }
        if (given_bpp != 0 && given_bpp != record.bpp) {
            problem.expected_bpp = record.bpp;
            return problem.status = import_depth_differs;
        }
        layout.bpp = record.bpp;
        layout.tiles_per_row = record.tiles_per_row;
        // read_picture_record has checked that the tail's size equals length modulo the tile size,
        // so tiles and tail together make up length exactly.
        layout.tiles = record.length / tile_bytes(record.bpp);
        length = record.length;
    } else {
        if (given_bpp == 0)
            return problem.status = import_needs_depth;
        if (image.width % tile_side != 0 || image.height % tile_side != 0) {
            problem.found_width = image.width;
            problem.found_height = image.height;
            return problem.status = import_not_tiles;
        }
        layout.bpp = given_bpp;
        layout.tiles_per_row = static_cast<int>(image.width / tile_side);
        // Each 8 by 8 cell counts as a tile here: 128 by 64 pixels give 16 * 8 = 128 tiles. The
        // length is then whole tiles and the record's tail stays empty.
        layout.tiles = static_cast<size_t>(image.width / tile_side) * (image.height / tile_side);
        length = layout.tiles * tile_bytes(given_bpp);
        record.colours = grey_ramp(given_bpp);
    }
    uint32_t width = layout_width(layout);
    uint32_t height = layout_height(layout);
    // The pixel loop indexes image.values with this width, so the sides must agree before it
    // starts.
    if (image.width != width || image.height != height) {
        problem.expected_width = width;
        problem.expected_height = height;
        problem.found_width = image.width;
        problem.found_height = image.height;
        return problem.status = import_size_differs;
    }

    // Colour number of each possible pixel value of an indexed image, worked
    // out once: its index while the image's palette keeps the exported colour
    // there, otherwise the exported number of its colour.
    const palette& exported = record.colours;
    std::unordered_map<uint64_t, int> numbers = colour_numbers(exported);
    std::vector<int> index_numbers;
    if (image.kind == png_indexed) {
        for (size_t i = 0; i < image.image_palette.size(); ++i) {
            const rgb_colour& colour = image.image_palette[i];
            // Comparing the same position first lets duplicated colours survive: if entries 2 and
            // 9 are both red and the palette is unchanged, pixel 9 stays 9. A lookup by colour
            // alone would find colour_twice.
            if (!image.has_record)
                index_numbers.push_back(static_cast<int>(i));
            else if (i < exported.size() && exported[i] == colour)
                index_numbers.push_back(static_cast<int>(i));
            else
                index_numbers.push_back(number_of(numbers, colour_code(colour)));
        }
    }
    uint64_t colour_zero = colour_code(exported[0]);
    int depth_limit = 1 << layout.bpp;
    size_t per_row = static_cast<size_t>(layout.tiles_per_row);

    indexed_picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint64_t value = image.values[static_cast<size_t>(y) * width + x];
            // Cells are numbered left to right, then down. With 16 tiles a row, x = 20 and y = 9
            // fall in tile 1 * 16 + 2 = 18.
            size_t tile = (y / tile_side) * per_row + x / tile_side;
            bool in_tiles = tile < layout.tiles;
            int number;
            if (image.kind == png_indexed) {
                if (!image.has_record && value >= static_cast<uint64_t>(depth_limit))
                    return fail_at(problem, import_value_out_of_range, x, y, value);
                if (!image.has_record)
                    number = static_cast<int>(value);
                else if (value >= index_numbers.size())
                    return fail_at(problem, import_index_outside_palette, x, y, value);
                else
                    number = index_numbers[value];
                // This comes before the checks for missing and ambiguous colours, because an
                // unused cell only has to show colour 0. Comparing colours as well as numbers
                // accepts it even when the exported palette holds that colour twice.
                if (!in_tiles) {
                    bool zero = number == 0 || (image.has_record && value < image.image_palette.size() &&
                                                colour_code(image.image_palette[value]) == colour_zero);
                    if (!zero)
                        return fail_at(problem, import_past_last_tile, x, y, value);
                    continue;
                }
                if (number == colour_missing || number == colour_twice) {
                    uint64_t colour = colour_code(image.image_palette[value]);
                    return fail_at(problem, number == colour_missing ? import_colour_not_in_palette : import_colour_ambiguous,
                                   x, y, colour);
                }
            } else {
                if (!in_tiles) {
                    if (value != colour_zero)
                        return fail_at(problem, import_past_last_tile, x, y, value);
                    continue;
                }
                // A wide colour has no exact 8-bit equivalent and so can't equal a palette entry;
                // it skips the lookup.
                number = (value & wide_colour_flag) ? colour_missing : number_of(numbers, value);
                if (number == colour_missing)
                    return fail_at(problem, import_colour_not_in_palette, x, y, value);
                // These pixels carry no index that could choose between equal palette entries, so
                // a duplicated colour has to be refused here.
                if (number == colour_twice)
                    return fail_at(problem, import_colour_ambiguous, x, y, value);
            }
            picture.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(number);
        }
    }

    std::vector<uint8_t> rebuilt(length);
    picture_to_tiles(picture, layout, rebuilt.data());
    // The bytes after the last whole tile were not drawn, so they come from the record; without a
    // record this copies nothing.
    std::copy(record.tail.begin(), record.tail.end(), rebuilt.begin() + static_cast<long>(layout.tiles * tile_bytes(layout.bpp)));
    bytes = std::move(rebuilt);
    return import_ok;
}

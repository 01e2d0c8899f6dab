/*
 * Turns a graphic's tile bytes into an indexed PNG and rebuilds those bytes from a PNG that an
 * image editor may have saved again. What pixels cannot carry (name, depth, row width, exact
 * length, leftover bytes, palette) travels as one text inside the PNG. On the way back that text
 * is parsed first and fixes the layout the picture's size is checked against; without it, the
 * caller's depth and the current file decide. Pixels then become colour numbers, by index or by
 * colour, and are packed into tiles. A refusal fills the problem structure and leaves the caller's
 * bytes untouched.
 */
#include "gfx/graphic_picture.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "base/hex.h"
#include "gfx/screen.h"

namespace {

const char hex_digits[] = "0123456789abcdef";

// High nibble first, the order read_hex_bytes expects: 0xC1 is written as "c1".
void append_hex_byte(std::string& text, unsigned byte)
{
    text += hex_digits[(byte >> 4) & 15];
    text += hex_digits[byte & 15];
}

// Inverse of append_hex_byte. Empty text is valid and gives no bytes, which is how a graphic made
// of whole tiles records its tail. After a bad digit, out holds the bytes read before it, so use
// it only on true.
bool read_hex_bytes(const std::string& text, std::vector<uint8_t>& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hex_digit_value(text[i]);
        int low = hex_digit_value(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

bool read_decimal(const std::string& text, uint64_t limit, uint64_t& value)
{
    return read_whole_number(text.c_str(), 10, limit, value);
}

}  // namespace

// read_picture_record takes this text apart again by field name, so a change to a name, a
// separator or the six digits a colour takes must be made in both.
std::string picture_record_text(const picture_record& record)
{
    std::string text = "version=1;graphic=" + record.graphic + ";bpp=" + std::to_string(record.bpp) +
                       ";tiles_per_row=" + std::to_string(record.tiles_per_row) +
                       ";length=" + std::to_string(record.length) + ";tail=";
    for (uint8_t byte : record.tail)
        append_hex_byte(text, byte);
    text += ";palette=";
    for (size_t i = 0; i < record.colours.size(); ++i) {
        if (i)
            text += ',';
        append_hex_byte(text, record.colours[i].red);
        append_hex_byte(text, record.colours[i].green);
        append_hex_byte(text, record.colours[i].blue);
    }
    return text;
}

// Collects the seven fields by name, in whatever order they stand, and only then checks their
// values, because the tail and the palette can be judged only once depth and length are known.
bool read_picture_record(const std::string& text, picture_record& record)
{
    std::string fields[7];
    const char* names[7] = {"version", "graphic", "bpp", "tiles_per_row", "length", "tail", "palette"};
    bool seen[7] = {};
    size_t start = 0;
    // The bound includes text.size(), so a ';' at the very end yields one more, empty field, which
    // has no '=' and is refused. Text that ends without one leaves start at size + 1 and stops the
    // loop.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        std::string field = text.substr(start, end - start);
        size_t equals = field.find('=');
        if (equals == std::string::npos)
            return false;
        std::string name = field.substr(0, equals);
        int which = -1;
        for (int i = 0; i < 7; ++i)
            if (name == names[i])
                which = i;
        // A repeated field is refused rather than letting the later value win.
        if (which < 0 || seen[which])
            return false;
        seen[which] = true;
        fields[which] = field.substr(equals + 1);
        start = end + 1;
    }
    for (bool s : seen)
        if (!s)
            return false;
    uint64_t bpp = 0, per_row = 0, length = 0;
    // The limits given to read_decimal keep the casts below in range. The order matters too: bpp
    // is still 0 until its own read_decimal succeeds, so valid_depth must come after it.
    if (fields[0] != "1" || fields[1].empty() || !read_decimal(fields[2], 8, bpp) ||
        !valid_depth(static_cast<int>(bpp)) || !read_decimal(fields[3], 256, per_row) || per_row == 0 ||
        !read_decimal(fields[4], 0x1000000, length))
        return false;
    picture_record read;
    read.graphic = fields[1];
    read.bpp = static_cast<int>(bpp);
    read.tiles_per_row = static_cast<int>(per_row);
    read.length = static_cast<size_t>(length);
    // The tail must be exactly what the length leaves past whole tiles: 100 bytes at 4bpp, 32 a
    // tile, are 3 tiles and a tail of 4. graphic_from_png relies on this when it copies the tail
    // to the end of a buffer of length bytes.
    if (!read_hex_bytes(fields[5], read.tail) || read.tail.size() != read.length % tile_bytes(read.bpp))
        return false;
    const std::string& colours = fields[6];
    size_t count = size_t{1} << read.bpp;
    // Six digits a colour and a comma between two make 7 * count - 1 characters: 27 for 4 colours,
    // 111 for 16. The exact length keeps each index and substr of the loop inside the text.
    if (colours.size() != count * 7 - 1)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (i && colours[i * 7 - 1] != ',')
            return false;
        std::vector<uint8_t> channels;
        if (!read_hex_bytes(colours.substr(i * 7, 6), channels))
            return false;
        read.colours.push_back(rgb_colour{channels[0], channels[1], channels[2]});
    }
    record = std::move(read);
    return true;
}

// Rows round up, so 17 tiles at 16 a row take 2 rows, 16 pixels tall. A size below one tile still
// counts as one row. tiles_per_row is a divisor here and must be above 0.
bool picture_fits(size_t size, int bpp, int tiles_per_row, uint32_t& width, uint32_t& height)
{
    tile_layout layout;
    layout.bpp = bpp;
    layout.tiles_per_row = tiles_per_row;
    layout.tiles = size / tile_bytes(bpp);
    uint64_t rows = (std::max<uint64_t>(layout.tiles, 1) + static_cast<uint64_t>(tiles_per_row) - 1) /
                    static_cast<uint64_t>(tiles_per_row);
    uint64_t tall = rows * tile_side;
    width = layout_width(layout);
    // Only the reported height is capped; the pixel test below uses the full 64-bit value, so a
    // huge size cannot wrap round and seem to fit.
    height = tall > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(tall);
    return uint64_t{width} * tall <= largest_picture_pixels;
}

int png_from_graphic(const uint8_t* bytes, size_t size, const std::string& graphic, int bpp, int tiles_per_row,
                     const palette& colours, std::vector<uint8_t>& png, std::string& fault)
{
    uint32_t width = 0, height = 0;
    // Tested before anything is built, so an oversized graphic costs no picture memory and no PNG
    // is written that import would refuse for its size.
    if (!picture_fits(size, bpp, tiles_per_row, width, height)) {
        fault = "too many pixels";
        return 1;
    }
    tile_layout layout;
    layout.bpp = bpp;
    layout.tiles_per_row = tiles_per_row;
    layout.tiles = size / tile_bytes(bpp);
    picture_record record;
    record.graphic = graphic;
    record.bpp = bpp;
    record.tiles_per_row = tiles_per_row;
    record.length = size;
    // The bytes past the last whole tile appear in no pixel; the record is the only place that
    // keeps them.
    record.tail.assign(bytes + layout.tiles * tile_bytes(bpp), bytes + size);
    record.colours = colours;
    indexed_picture picture;
    tiles_to_picture(bytes, layout, picture);
    return encode_indexed_png(picture, bpp, colours, picture_record_text(record), 6, png, fault);
}

std::string colour_value_text(uint64_t value)
{
    char text[24];
    // The flag marks the value as 16 bits a channel. The masks drop it and any higher bits, so 12
    // or 6 digits are printed and the buffer is large enough.
    if (value & wide_colour_flag)
        std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(value & 0xFFFFFFFFFFFFull));
    else
        std::snprintf(text, sizeof text, "%06llx", static_cast<unsigned long long>(value & 0xFFFFFF));
    return text;
}

namespace {

// Both are negative, so neither can be mistaken for a colour number.
constexpr int colour_missing = -1;
constexpr int colour_twice = -2;

// Colour number of each colour of a palette: its index, or colour_twice.
std::unordered_map<uint64_t, int> colour_numbers(const palette& colours)
{
    std::unordered_map<uint64_t, int> numbers;
    for (size_t i = 0; i < colours.size(); ++i) {
        auto placed = numbers.emplace(colour_code(colours[i]), static_cast<int>(i));
        // emplace keeps the first entry of a colour that is already there, so that entry is
        // overwritten with the mark. Such a colour has no single number, and picking one could
        // change the graphic's bytes unnoticed.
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

// Works in stages: decode, settle the layout from the record or from the caller's depth, check the
// sides, map each pixel to a colour number, pack the tiles. The checks go from the whole file down
// to single pixels, so the status returned names the broadest thing wrong.
graphic_import_status graphic_from_png(const uint8_t* png, size_t size, const std::string& graphic, int given_bpp,
                                       std::vector<uint8_t>& bytes, graphic_import_problem& problem,
                                       const std::vector<uint8_t>* existing, const palette* colours_without_record,
                                       bool other_rows)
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
        // Asked before parsing, so a screen's picture gets its own status instead of being judged
        // as a graphic's record.
        if (is_screen_record(image.record_text))
            return problem.status = import_screen_picture;
        if (!read_picture_record(image.record_text, record))
            return problem.status = import_bad_record;
        if (record.graphic != graphic) {
            problem.other = record.graphic;
            return problem.status = import_other_graphic;
        }
        // With a record, a given depth is only a cross-check; 0 means none was given.
        if (given_bpp != 0 && given_bpp != record.bpp) {
            problem.expected_bpp = record.bpp;
            return problem.status = import_depth_differs;
        }
        layout.bpp = record.bpp;
        layout.tiles_per_row = record.tiles_per_row;
        layout.tiles = record.length / tile_bytes(record.bpp);
        length = record.length;
    } else {
        // A picture whose record was lost must not pass for one that never had any: it would be
        // read with guessed settings and without its tail.
        if (!image.lost_record_chunk.empty()) {
            problem.fault = image.lost_record_chunk;
            return problem.status = import_record_damaged;
        }
        if (given_bpp == 0)
            return problem.status = import_needs_depth;
        if (image.width % tile_side != 0 || image.height % tile_side != 0) {
            problem.found_width = image.width;
            problem.found_height = image.height;
            return problem.status = import_not_tiles;
        }
        layout.bpp = given_bpp;
        layout.tiles_per_row = static_cast<int>(image.width / tile_side);
        layout.tiles = static_cast<size_t>(image.width / tile_side) * (image.height / tile_side);
        length = layout.tiles * tile_bytes(given_bpp);
        // With 100 bytes on disk at 4bpp the layout becomes 3 tiles and the tail 4 bytes, whatever
        // the picture's height; the size check further down then refuses a picture of other sides.
        if (existing && layout.tiles_per_row > 0) {
            // The file keeps its length and the bytes past its last whole tile.
            length = existing->size();
            layout.tiles = length / tile_bytes(given_bpp);
            record.tail.assign(existing->begin() + static_cast<long>(layout.tiles * tile_bytes(given_bpp)),
                               existing->end());
        }
        // A palette of the wrong size is passed over for the grey ramp, so record.colours has
        // 2^bpp entries either way and exported[0] below exists.
        bool own = colours_without_record && colours_without_record->size() == (size_t{1} << given_bpp);
        record.colours = own ? *colours_without_record : grey_ramp(given_bpp);
        problem.without_record = true;
    }
    uint32_t width = layout_width(layout);
    uint32_t height = layout_height(layout);
    // A picture grown or cut by whole rows of tiles, when asked: the graphic
    // becomes every cell's tile (what lay past its last whole tile goes).
    if (other_rows && image.width == width && image.height != height && image.height % tile_side == 0 &&
        image.height > 0 && layout.tiles_per_row > 0) {
        height = image.height;
        layout.tiles = static_cast<size_t>(height / tile_side) * static_cast<size_t>(layout.tiles_per_row);
        length = layout.tiles * tile_bytes(layout.bpp);
        record.tail.clear();
        problem.other_rows = true;
    }
    if (image.width != width || image.height != height) {
        problem.expected_width = width;
        problem.expected_height = height;
        problem.without_record = !image.has_record;
        problem.expected_length = length;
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
            // Without a record the index itself is the colour number and the image's palette is
            // not consulted.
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
    // Cells after the last tile are skipped below and keep this 0.
    picture.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint64_t value = image.values[static_cast<size_t>(y) * width + x];
            // With 16 tiles a row, pixel x 20, y 9 lies in tile 1 * 16 + 2 = 18.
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
                if (!in_tiles) {
                    // Number 0 alone is too narrow a test: when the palette repeats colour 0, the
                    // pixel may carry the twin's index or colour_twice and still look empty, so
                    // the colour is compared as well.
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
                // The exported palette has 8 bits a channel, so a wide colour cannot match and is
                // reported as missing without a lookup.
                number = (value & wide_colour_flag) ? colour_missing : number_of(numbers, value);
                if (number == colour_missing)
                    return fail_at(problem, import_colour_not_in_palette, x, y, value);
                if (number == colour_twice)
                    return fail_at(problem, import_colour_ambiguous, x, y, value);
            }
            picture.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(number);
        }
    }

    std::vector<uint8_t> rebuilt(length);
    picture_to_tiles(picture, layout, rebuilt.data());
    // The tail goes right after the last whole tile. It fits because length is the tiles' bytes
    // plus the tail in each of the ways the layout was settled above.
    std::copy(record.tail.begin(), record.tail.end(), rebuilt.begin() + static_cast<long>(layout.tiles * tile_bytes(layout.bpp)));
    bytes = std::move(rebuilt);
    return import_ok;
}

/*
 * Draws a tilemap as an indexed picture, describes that drawing in a text record, and turns an
 * edited PNG of it back into tiles and map cells. Rendering and import share the same helpers for
 * colour indexes, flips and the placeholder pattern, so a cell nobody edited reads back as it was
 * drawn. The record carries a CRC per shown tile, which lets the import tell an edit from a
 * graphic that changed after the export. Import first checks the picture's size and indexes, then
 * builds one reading table per palette row, and then either keeps the map or assigns tiles anew.
 * Results reach the caller only on success.
 */
#include "gfx/screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include <zlib.h>

#include "base/hex.h"

namespace {

constexpr int cell_pixels = tile_side * tile_side;
using tile_pixels = std::array<uint8_t, cell_pixels>;

constexpr rgb_colour placeholder_colour{255, 0, 255};

// Zero in colours_per_row means the rows are packed by depth: 4 colours apart at 2 bpp, 16 at 4
// bpp.
uint32_t row_colours(const screen_form& form)
{
    return form.colours_per_row ? form.colours_per_row : 1u << form.bpp;
}

// Decodes through the general converter with a layout of a single tile, so the picture it returns
// has exactly the cell_pixels values that the array holds.
tile_pixels pixels_of_tile(const uint8_t* tile, int bpp)
{
    tile_layout layout;
    layout.bpp = bpp;
    layout.tiles_per_row = 1;
    layout.tiles = 1;
    indexed_picture picture;
    tiles_to_picture(tile, layout, picture);
    tile_pixels pixels;
    std::copy(picture.pixels.begin(), picture.pixels.end(), pixels.begin());
    return pixels;
}

// The inverse of pixels_of_tile. The caller provides tile_bytes(bpp) bytes at out.
void tile_of_pixels(const tile_pixels& pixels, int bpp, uint8_t* out)
{
    tile_layout layout;
    layout.bpp = bpp;
    layout.tiles_per_row = 1;
    layout.tiles = 1;
    indexed_picture picture;
    picture.width = picture.height = tile_side;
    picture.pixels.assign(pixels.begin(), pixels.end());
    picture_to_tiles(picture, layout, out);
}

// The tile's pixels as a cell with these flips shows them (and the reverse:
// flipping is its own inverse).
tile_pixels flipped(const tile_pixels& pixels, bool h_flip, bool v_flip)
{
    if (!h_flip && !v_flip)
        return pixels;
    tile_pixels out;
    for (int y = 0; y < tile_side; ++y)
        for (int x = 0; x < tile_side; ++x) {
            // Reads from the mirrored position: with a side of 8 and h_flip, output column 0 takes
            // source column 7. Each output pixel is written once, so out needs no initial value.
            int sx = h_flip ? tile_side - 1 - x : x;
            int sy = v_flip ? tile_side - 1 - y : y;
            out[static_cast<size_t>(y * tile_side + x)] = pixels[static_cast<size_t>(sy * tile_side + sx)];
        }
    return out;
}

// A frame around the cell plus both diagonals. render_screen draws with this test and cell_shows
// compares with it, so a change here makes placeholders in PNGs exported earlier read as edited.
bool is_placeholder_pixel(int x, int y)
{
    return x == 0 || y == 0 || x == tile_side - 1 || y == tile_side - 1 || x == y || x + y == tile_side - 1;
}

// The index of the tile graphic a cell shows, or false when it lies outside.
bool tile_index(const map_cell& cell, const screen_form& form, size_t tiles, size_t& index)
{
    // Tested before the subtraction, which is unsigned and would wrap. On this path index stays as
    // it was, while past the last tile it is set to a value out of range, so use it only after a
    // true result.
    if (cell.tile < form.first_tile)
        return false;
    index = cell.tile - form.first_tile;
    return index < tiles;
}

// A palette with room gets one more entry for the placeholder, so 16 colours give index 16. A full
// palette of 256 gives 255, and the pattern then shows in whatever colour that entry has. Callers
// recognise the first case by the result being equal to the palette's size.
size_t placeholder_index(const palette& colours)
{
    return colours.size() < 256 ? colours.size() : colours.size() - 1;
}

}  // namespace

// The palette index of a colour number in a row. With base_colour 128, 4 bpp and packed rows,
// number 3 of row 2 is 128 + 2 * 16 + 3 = 163. At 8 bpp the number is the index itself, and both
// row and base_colour are ignored.
uint32_t screen_colour_index(const screen_form& form, int row, uint32_t number)
{
    if (form.bpp == 8)
        return number;
    return form.base_colour + static_cast<uint32_t>(row) * row_colours(form) + number;
}

// One past the last index the row can reach, hence the palette size it needs. Row 2 at 4 bpp from
// base 128 ends at 176; at 8 bpp each row needs 256.
uint32_t screen_row_end(const screen_form& form, int row)
{
    return screen_colour_index(form, row, (1u << form.bpp) - 1) + 1;
}

screen_status render_screen(const tile_arrangement& arrangement, const uint8_t* tiles, size_t tiles_size,
                            const screen_form& form, const palette& colours, screen_picture& out,
                            screen_problem& problem)
{
    // Clears what an earlier call left, so the fields set below belong to this call alone.
    problem = screen_problem();
    if (!valid_depth(form.bpp) || form.first_tile >= tile_number_limit || form.colours_per_row > 256 ||
        form.base_colour > 255 || colours.empty() || colours.size() > 256)
        return problem.status = screen_bad_form;
    // Multiplied in 64 bits, because the product of two 32-bit sides can overflow before it is
    // compared with the limit.
    uint64_t pixels = uint64_t{arrangement.width} * tile_side * arrangement.height * tile_side;
    if (pixels > largest_picture_pixels)
        return problem.status = screen_too_large;
    // Whole tiles only: bytes of an incomplete last tile are not counted, and a cell pointing
    // there gets the placeholder.
    size_t count = tiles_size / tile_bytes(form.bpp);
    // Checks the palette for the whole map before anything is allocated or drawn. Absent cells and
    // cells outside the tiles are passed over, since they use no palette row and cannot make the
    // palette too short.
    for (uint32_t r = 0; r < arrangement.height; ++r)
        for (uint32_t c = 0; c < arrangement.width; ++c) {
            const map_cell& cell = arrangement.cells[static_cast<size_t>(r) * arrangement.width + c];
            size_t index = 0;
            if (!cell.present || !tile_index(cell, form, count, index))
                continue;
            uint32_t needed = screen_row_end(form, cell.palette_row);
            if (needed > colours.size()) {
                problem.status = screen_palette_too_short;
                problem.cell = cell_position{c, r};
                problem.row = cell.palette_row;
                problem.needed = needed;
                problem.count = static_cast<uint32_t>(colours.size());
                return problem.status;
            }
        }

    screen_picture drawn;
    drawn.colours = colours;
    size_t mark = placeholder_index(colours);
    if (mark == colours.size())
        drawn.colours.push_back(placeholder_colour);
    drawn.picture.width = arrangement.width * tile_side;
    drawn.picture.height = arrangement.height * tile_side;
    // Filling with 0 is what draws the absent cells: the loop below skips them and they keep
    // colour 0, which cell_shows expects of them at import.
    drawn.picture.pixels.assign(static_cast<size_t>(pixels), 0);
    // Each tile is decoded when a cell first shows it and then reused, as a map often repeats
    // tiles.
    std::vector<tile_pixels> decoded(count);
    std::vector<bool> have(count, false);
    for (uint32_t r = 0; r < arrangement.height; ++r)
        for (uint32_t c = 0; c < arrangement.width; ++c) {
            const map_cell& cell = arrangement.cells[static_cast<size_t>(r) * arrangement.width + c];
            if (!cell.present)
                continue;
            // The cell's top left pixel. With a side of 8 and a picture 256 wide, the cell at row
            // 1, column 2 starts at 1 * 8 * 256 + 2 * 8 = 2064.
            uint8_t* origin = drawn.picture.pixels.data() +
                              static_cast<size_t>(r) * tile_side * drawn.picture.width + static_cast<size_t>(c) * tile_side;
            size_t index = 0;
            if (!tile_index(cell, form, count, index)) {
                drawn.placeholders.push_back(cell_position{c, r});
                for (int y = 0; y < tile_side; ++y)
                    for (int x = 0; x < tile_side; ++x)
                        origin[static_cast<size_t>(y) * drawn.picture.width + static_cast<size_t>(x)] =
                            static_cast<uint8_t>(is_placeholder_pixel(x, y) ? mark : 0);
                continue;
            }
            if (!have[index]) {
                decoded[index] = pixels_of_tile(tiles + index * tile_bytes(form.bpp), form.bpp);
                have[index] = true;
            }
            tile_pixels shown = flipped(decoded[index], cell.h_flip, cell.v_flip);
            // The index fits a byte: the first pass found screen_row_end within the palette for
            // this cell, and the palette has at most 256 colours.
            for (int y = 0; y < tile_side; ++y)
                for (int x = 0; x < tile_side; ++x)
                    origin[static_cast<size_t>(y) * drawn.picture.width + static_cast<size_t>(x)] = static_cast<uint8_t>(
                        screen_colour_index(form, cell.palette_row, shown[static_cast<size_t>(y * tile_side + x)]));
        }
    out = std::move(drawn);
    return screen_ok;
}

// ---- the record ----

uint32_t screen_crc(const uint8_t* bytes, size_t size)
{
    // This call with a null buffer returns zlib's starting value, which is also the result for
    // size 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        // zlib takes the length as a uInt, which may be narrower than size_t, so large buffers go
        // in parts of at most 1 << 30 bytes with the CRC carried from one to the next.
        uInt part = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, bytes, part);
        bytes += part;
        size -= part;
    }
    return static_cast<uint32_t>(crc);
}

namespace {

// An array rather than a pointer, so that sizeof gives its length plus the terminator. It ends in
// a semicolon, so the first field starts right after it.
const char record_start[] = "version=1;kind=screen;";

// ";" and "%" would end or open a field: they travel as %3B and %25.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == ';')
            out += "%3B";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

// Accepts only the two sequences escaped writes, in upper case: "a%3Bb" gives "a;b", while "%3b",
// "%41" or a lone "%" at the end is refused. After a failure out holds the part read so far.
bool unescaped(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (text.compare(i, 3, "%3B") == 0)
            out += ';';
        else if (text.compare(i, 3, "%25") == 0)
            out += '%';
        else
            return false;
        // Skips the two characters after the percent sign; the loop's own step skips the sign.
        i += 2;
    }
    return true;
}

// Leaves value alone on failure. The callers' limits are at most 0xFFFFFFFF, so a number within
// its limit survives the cast to 32 bits.
bool read_field_number(const std::string& text, int base, uint64_t limit, uint32_t& value)
{
    uint64_t read = 0;
    if (!read_whole_number(text.c_str(), base, limit, read))
        return false;
    value = static_cast<uint32_t>(read);
    return true;
}

}  // namespace

bool is_screen_record(const std::string& text)
{
    return text.compare(0, sizeof record_start - 1, record_start) == 0;
}

// Only the three names are escaped, since the other fields consist of digits, commas and colons.
// read_screen_record looks fields up by name, so a name changed here must change there too, while
// their order is free.
std::string screen_record_text(const screen_record& record)
{
    // The longest text is 9 + 8 + 11 + 8 = 36 characters and a terminator.
    char crcs[48];
    std::snprintf(crcs, sizeof crcs, ";map_crc=%08x;tiles_crc=%08x", record.map_crc, record.tiles_crc);
    std::string text = std::string(record_start) + "graphic=" + escaped(record.graphic) +
                       ";tiles=" + escaped(record.tiles) + ";arrangement=" + escaped(record.arrangement) +
                       ";bpp=" + std::to_string(record.form.bpp) + ";map_width=" + std::to_string(record.map_width) +
                       ";first_tile=" + std::to_string(record.form.first_tile) +
                       ";colours_per_row=" + std::to_string(record.form.colours_per_row) +
                       ";base_colour=" + std::to_string(record.form.base_colour) + crcs + ";palette=";
    for (size_t i = 0; i < record.colours.size(); ++i) {
        // Exactly large enough: a comma, six hex digits and the terminator.
        char colour[8];
        std::snprintf(colour, sizeof colour, "%s%06x", i ? "," : "", static_cast<unsigned>(colour_code(record.colours[i])));
        text += colour;
    }
    text += ";tile_crcs=";
    for (size_t i = 0; i < record.tile_crcs.size(); ++i) {
        char pair[32];
        std::snprintf(pair, sizeof pair, "%s%u:%08x", i ? "," : "", record.tile_crcs[i].first, record.tile_crcs[i].second);
        text += pair;
    }
    return text;
}

// One pair of tile index and CRC for each tile that some present cell shows, however many cells
// show it. The index counts from the start of the graphic, not from first_tile.
std::vector<std::pair<uint32_t, uint32_t>> shown_tile_crcs(const tile_arrangement& arrangement, const uint8_t* tiles,
                                                           size_t tiles_size, const screen_form& form)
{
    size_t size = tile_bytes(form.bpp);
    size_t count = tiles_size / size;
    std::vector<bool> shown(count, false);
    for (const map_cell& cell : arrangement.cells) {
        size_t index = 0;
        if (cell.present && tile_index(cell, form, count, index))
            shown[index] = true;
    }
    std::vector<std::pair<uint32_t, uint32_t>> crcs;
    // Walking the tiles rather than the cells puts the pairs in ascending order, which
    // read_screen_record demands and the binary search in as_exported depends on.
    for (size_t index = 0; index < count; ++index)
        if (shown[index])
            crcs.emplace_back(static_cast<uint32_t>(index), screen_crc(tiles + index * size, size));
    return crcs;
}

// Strict: each field must occur exactly once, an unknown name is refused, and record is assigned
// only when the whole text has been read.
bool read_screen_record(const std::string& text, screen_record& record)
{
    if (!is_screen_record(text))
        return false;
    // The positions in this list are the numbers used for fields[] below, so a new name goes at
    // the end or those numbers must move with it.
    static const char* const names[] = {"graphic",     "tiles",   "arrangement", "bpp",     "map_width",
                                        "first_tile",  "colours_per_row", "base_colour", "map_crc", "tiles_crc",
                                        "palette",     "tile_crcs"};
    constexpr size_t field_count = sizeof names / sizeof names[0];
    std::string fields[field_count];
    bool seen[field_count] = {};
    size_t start = sizeof record_start - 1;
    // The test is <= so that a semicolon at the very end gives one more, empty field, which fails
    // for want of an equals sign. Without one, start becomes text.size() + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        std::string field = text.substr(start, end - start);
        start = end + 1;
        // Splits at the first equals sign, so a name that contains one stays whole in its value.
        size_t equals = field.find('=');
        if (equals == std::string::npos)
            return false;
        std::string name = field.substr(0, equals);
        size_t which = field_count;
        for (size_t i = 0; i < field_count; ++i)
            if (name == names[i])
                which = i;
        if (which == field_count || seen[which])
            return false;
        seen[which] = true;
        fields[which] = field.substr(equals + 1);
    }
    for (bool s : seen)
        if (!s)
            return false;
    screen_record read;
    // Read as an unsigned number first because form.bpp is an int; the limit of 8 keeps the cast
    // in range, and valid_depth then rejects depths the tile code lacks.
    uint32_t bpp = 0;
    if (!unescaped(fields[0], read.graphic) || read.graphic.empty() || !unescaped(fields[1], read.tiles) ||
        read.tiles.empty() || !unescaped(fields[2], read.arrangement) || read.arrangement.empty() ||
        !read_field_number(fields[3], 10, 8, bpp) || !valid_depth(static_cast<int>(bpp)) ||
        !read_field_number(fields[4], 10, largest_map_width, read.map_width) || read.map_width == 0 ||
        !read_field_number(fields[5], 10, tile_number_limit - 1, read.form.first_tile) ||
        !read_field_number(fields[6], 10, 256, read.form.colours_per_row) ||
        !read_field_number(fields[7], 10, 255, read.form.base_colour) ||
        !read_field_number(fields[8], 16, 0xFFFFFFFFu, read.map_crc) ||
        !read_field_number(fields[9], 16, 0xFFFFFFFFu, read.tiles_crc))
        return false;
    read.form.bpp = static_cast<int>(bpp);
    const std::string& colours = fields[10];
    // n colours take 7 * n - 1 characters, six digits each and commas between. "ff0000,00ff00" has
    // 13, and (13 + 1) / 7 = 2. An empty palette is refused, as is one above 256 colours.
    if (colours.empty() || (colours.size() + 1) % 7 != 0 || (colours.size() + 1) / 7 > 256)
        return false;
    for (size_t i = 0; i * 7 < colours.size(); ++i) {
        // The length alone does not show that the separators are in place: before colour i,
        // character i * 7 - 1 must be a comma.
        if (i && colours[i * 7 - 1] != ',')
            return false;
        uint32_t code = 0;
        if (!read_field_number(colours.substr(i * 7, 6), 16, 0xFFFFFF, code))
            return false;
        // The code holds red, green and blue from the top byte down, and the casts drop the higher
        // bits: ff8000 becomes 255, 128, 0.
        read.colours.push_back(rgb_colour{static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 8),
                                          static_cast<uint8_t>(code)});
    }
    // "index:crc,index:crc", indexes ascending.
    const std::string& crcs = fields[11];
    // An empty list is valid and leaves tile_crcs empty, as for a map that shows none of the
    // tiles.
    size_t at = 0;
    while (at < crcs.size()) {
        size_t end = crcs.find(',', at);
        if (end == std::string::npos)
            end = crcs.size();
        std::string pair = crcs.substr(at, end - at);
        size_t colon = pair.find(':');
        // The previous index must be strictly lower, so a repeated index is refused along with a
        // wrong order.
        uint32_t index = 0, crc = 0;
        if (colon == std::string::npos || !read_field_number(pair.substr(0, colon), 10, 0xFFFF, index) ||
            !read_field_number(pair.substr(colon + 1), 16, 0xFFFFFFFFu, crc) ||
            (!read.tile_crcs.empty() && read.tile_crcs.back().first >= index))
            return false;
        read.tile_crcs.emplace_back(index, crc);
        at = end + 1;
        if (end + 1 == crcs.size())
            return false;  // a trailing comma
    }
    record = std::move(read);
    return true;
}

// ---- import ----

namespace {

// Negative, so it cannot be mistaken for a colour number, which runs from 0 to 255.
constexpr int number_missing = -1;

// How the pixels of one palette row read: for each possible PNG value, the
// colour number it stands for (number_missing when the row lacks its colour)
// and whether another number of the row has that colour too.
struct row_reading {
    // While this is false the tables below are empty and must not be indexed.
    bool usable = false;              // the row lies within the palette
    std::vector<int> by_index;        // indexed PNG: per palette index
    std::vector<bool> twice_by_index;
    std::unordered_map<uint32_t, std::pair<int, bool>> by_colour;  // truecolour: colour -> number, twice
};

// The PNG together with its reading tables. The image is borrowed and must outlive this, and width
// is in pixels.
struct pixel_source {
    const decoded_png* image = nullptr;
    uint32_t width = 0;
    std::vector<row_reading> rows;  // palette_rows of them (one at 8 bpp)
};

// Builds the tables once per row, so that reading a pixel is a single lookup. A row that runs past
// the palette comes back unusable, and read_cell then reports each of its pixels as missing.
row_reading make_row(const decoded_png& image, const screen_form& form, const palette& colours, int row)
{
    row_reading reading;
    uint32_t numbers = 1u << form.bpp;
    if (screen_row_end(form, row) > colours.size())
        return reading;
    reading.usable = true;
    uint32_t start = screen_colour_index(form, row, 0);
    for (uint32_t n = 0; n < numbers; ++n) {
        uint32_t code = colour_code(colours[start + n]);
        // emplace does not replace an entry, so the lowest number keeps a repeated colour and
        // later ones only mark it. If numbers 2 and 5 are both black, black maps to 2 with the
        // mark set.
        auto placed = reading.by_colour.emplace(code, std::make_pair(static_cast<int>(n), false));
        if (!placed.second)
            placed.first->second.second = true;
    }
    if (image.kind == png_indexed) {
        size_t count = image.image_palette.size();
        reading.by_index.assign(count, number_missing);
        reading.twice_by_index.assign(count, false);
        for (size_t v = 0; v < count; ++v) {
            const rgb_colour& colour = image.image_palette[v];
            // An index still in its original place with its original colour is taken by position,
            // even if the row has that colour twice. With start 32, index 35 reads as number 3
            // without ambiguity. Other indexes, such as those of a PNG saved with a reordered
            // palette, are matched by colour.
            if (v >= start && v < start + numbers && colours[v] == colour) {
                reading.by_index[v] = static_cast<int>(v - start);
                continue;
            }
            auto found = reading.by_colour.find(colour_code(colour));
            if (found != reading.by_colour.end()) {
                reading.by_index[v] = found->second.first;
                reading.twice_by_index[v] = found->second.second;
            }
        }
    }
    return reading;
}

// The RGB a pixel shows (wide_colour_flag for a 16-bit colour no palette holds).
uint64_t pixel_colour(const decoded_png& image, uint64_t value)
{
    if (image.kind != png_indexed)
        return value;
    // The lookup relies on screen_from_png having refused pixels whose index lies outside the
    // PNG's palette.
    return colour_code(image.image_palette[static_cast<size_t>(value)]);
}

enum cell_reading { cell_read = 0, cell_missing, cell_ambiguous };

// Reads the cell at (column, row) as colour numbers of palette row `row`, as
// shown (flips not undone). With lowest_of_twins a colour held twice takes
// its lower number instead of being ambiguous. On failure x, y and value name
// the first pixel.
cell_reading read_cell(const pixel_source& source, const cell_position& at, int row, bool lowest_of_twins,
                       tile_pixels& numbers, screen_import_problem& problem)
{
    const row_reading& reading = source.rows[static_cast<size_t>(row)];
    const decoded_png& image = *source.image;
    for (int y = 0; y < tile_side; ++y)
        for (int x = 0; x < tile_side; ++x) {
            uint32_t px = at.column * tile_side + static_cast<uint32_t>(x);
            uint32_t py = at.row * tile_side + static_cast<uint32_t>(y);
            uint64_t value = image.values[static_cast<size_t>(py) * source.width + px];
            int number = number_missing;
            bool twice = false;
            if (reading.usable) {
                if (image.kind == png_indexed) {
                    number = reading.by_index[static_cast<size_t>(value)];
                    twice = reading.twice_by_index[static_cast<size_t>(value)];
                } else if (!(value & wide_colour_flag)) {
                    // Only values without wide_colour_flag are cut to 32 bits and looked up; a
                    // flagged one stays missing.
                    auto found = reading.by_colour.find(static_cast<uint32_t>(value));
                    if (found != reading.by_colour.end()) {
                        number = found->second.first;
                        twice = found->second.second;
                    }
                }
            }
            // Stops at the first unreadable pixel, going row by row from the top. By then numbers
            // is partly filled, so callers use it only after cell_read.
            if (number == number_missing || (twice && !lowest_of_twins)) {
                problem.x = px;
                problem.y = py;
                problem.value = pixel_colour(image, value);
                return number == number_missing ? cell_missing : cell_ambiguous;
            }
            numbers[static_cast<size_t>(y * tile_side + x)] = static_cast<uint8_t>(number);
        }
    return cell_read;
}

// True when every pixel of the cell shows the colour of the pattern: colour
// `mark` where the placeholder's cross is, colour 0 elsewhere (mark < 0: all 0).
bool cell_shows(const pixel_source& source, const cell_position& at, const palette& colours, int mark)
{
    // Compares colours rather than indexes, so an untouched cell is still recognised when an image
    // editor has reordered the PNG's palette.
    const decoded_png& image = *source.image;
    for (int y = 0; y < tile_side; ++y)
        for (int x = 0; x < tile_side; ++x) {
            uint32_t px = at.column * tile_side + static_cast<uint32_t>(x);
            uint32_t py = at.row * tile_side + static_cast<uint32_t>(y);
            uint64_t colour = pixel_colour(image, image.values[static_cast<size_t>(py) * source.width + px]);
            size_t expected = mark >= 0 && is_placeholder_pixel(x, y) ? static_cast<size_t>(mark) : 0;
            if (colour != colour_code(colours[expected]))
                return false;
        }
    return true;
}

// Leaves x, y and value as they are, so the pixel that read_cell recorded is reported with the
// cell. A row of -1 means that no palette row fitted.
screen_import_status fail_cell(screen_import_problem& problem, screen_import_status status, const cell_position& at,
                               int row)
{
    problem.status = status;
    problem.cell = at;
    problem.row = row;
    return status;
}

// Lets tile_pixels be a map key. Equality is still decided by comparing all pixels, so two
// pictures with the same hash remain distinct entries.
struct tile_key_hash {
    size_t operator()(const tile_pixels& pixels) const
    {
        size_t hash = 1469598103934665603ull;
        for (uint8_t p : pixels)
            hash = (hash ^ p) * 1099511628211ull;
        return hash;
    }
};

// A tile index and the flips that show it as a picture.
struct tile_match {
    uint32_t index = 0;
    bool h_flip = false, v_flip = false;
};

using tile_dictionary = std::unordered_map<tile_pixels, tile_match, tile_key_hash>;

// Registers the four ways a tile can be shown; the first tile to show a
// picture keeps it, and the unflipped way comes first.
void add_tile(tile_dictionary& dictionary, const tile_pixels& pixels, uint32_t index)
{
    // Bit 0 of f is the horizontal flip and bit 1 the vertical one, so 0 is the plain tile. For a
    // symmetric tile some of these are the same picture, and emplace keeps the one with fewer
    // flips.
    for (int f = 0; f < 4; ++f) {
        bool h = f & 1, v = f & 2;
        dictionary.emplace(flipped(pixels, h, v), tile_match{index, h, v});
    }
}

// The state that both kinds of import share. screen_from_png fills it in, and then calls either
// keep_map, which changes tiles but no cell, or retile, which may change both.
struct screen_importer {
    const decoded_png& image;
    const screen_import_request& request;
    const tile_arrangement& arrangement;
    screen_import_problem& problem;
    pixel_source source;
    size_t count = 0;  // whole tiles of the graphic
    size_t tile_size = 0;
    int mark = 0;      // the placeholder's palette index
    palette shown_colours;  // the palette with the placeholder's colour, as rendered
    std::vector<tile_pixels> original;
    std::vector<bool> decoded;

    // Decodes a tile on first use. The returned reference stays valid because original is not
    // resized after setup; index must be below count.
    const tile_pixels& original_tile(size_t index)
    {
        if (!decoded[index]) {
            original[index] = pixels_of_tile(request.tiles + index * tile_size, request.form.bpp);
            decoded[index] = true;
        }
        return original[index];
    }

    // True when content is what tile index held at export, by the record's CRC.
    bool as_exported(size_t index, const tile_pixels& content) const
    {
        // Without CRCs from a record nothing can be said about the export, so only the graphic
        // itself is left to compare with.
        if (!request.exported)
            return false;
        // Zero is the lowest CRC, so the search lands on the pair with this index if there is one.
        // With indexes 3 and 7, looking for 5 lands on 7, and the next test rejects it.
        auto found = std::lower_bound(request.exported->begin(), request.exported->end(),
                                      std::make_pair(static_cast<uint32_t>(index), uint32_t{0}));
        if (found == request.exported->end() || found->first != index)
            return false;
        std::vector<uint8_t> bytes(tile_size);
        // The record's CRC covers the tile's encoded bytes, so the pixels are encoded at the same
        // depth before comparing.
        tile_of_pixels(content, request.form.bpp, bytes.data());
        return screen_crc(bytes.data(), bytes.size()) == found->second;
    }

    // The cell shows its tile as the graphic holds it, or as it was exported.
    bool unchanged(size_t index, const tile_pixels& unflipped)
    {
        // The second test matters when the graphic was edited after the export: an untouched cell
        // then still shows the older pixels, and taking them for an edit would overwrite the newer
        // tile.
        return unflipped == original_tile(index) || as_exported(index, unflipped);
    }

    const map_cell& cell_at(uint32_t c, uint32_t r) const
    {
        return arrangement.cells[static_cast<size_t>(r) * arrangement.width + c];
    }

    // At 8 bpp the row has no effect on colours, so the cell's own value is ignored and the first
    // table serves.
    int row_of(const map_cell& cell) const { return request.form.bpp == 8 ? 0 : cell.palette_row; }

    screen_import_status read_failure(cell_reading reading, const cell_position& at, int row)
    {
        return fail_cell(problem, reading == cell_missing ? screen_import_colour_not_in_row : screen_import_colour_ambiguous,
                         at, row);
    }

    // Present cells outside the tiles and absent cells must show what was drawn.
    screen_import_status check_unwritable(const cell_position& at, const map_cell& cell, bool& handled)
    {
        // With handled true the returned status is final for the cell. Only with handled false
        // does the cell show a tile that can be written, and its index is then known to be in
        // range.
        handled = true;
        if (!cell.present)
            return cell_shows(source, at, shown_colours, -1) ? screen_import_ok
                                                              : fail_cell(problem, screen_import_absent_edited, at, 0);
        size_t index = 0;
        if (!tile_index(cell, request.form, count, index))
            return cell_shows(source, at, shown_colours, mark)
                       ? screen_import_ok
                       : fail_cell(problem, screen_import_placeholder_edited, at, cell.palette_row);
        handled = false;
        return screen_import_ok;
    }

    screen_import_status conflict(uint32_t tile_number)
    {
        // Starts afresh so that no pixel details of a cell go out with a conflict, which concerns
        // a tile and lists of cells.
        problem = screen_import_problem();
        problem.status = screen_import_tile_conflict;
        problem.tile = tile_number;
        // The cells that changed the tile, and then those that show it as it is.
        std::vector<cell_position> as_they_are;
        size_t index = tile_number - request.form.first_tile;
        for (uint32_t r = 0; r < arrangement.height; ++r)
            for (uint32_t c = 0; c < arrangement.width; ++c) {
                const map_cell& cell = cell_at(c, r);
                if (!cell.present || cell.tile != tile_number)
                    continue;
                tile_pixels numbers;
                // A separate problem keeps a failed read from disturbing the report. A cell that
                // cannot be read counts as one that changed the tile.
                screen_import_problem ignored;
                bool same = read_cell(source, cell_position{c, r}, row_of(cell), false, numbers, ignored) == cell_read &&
                            unchanged(index, flipped(numbers, cell.h_flip, cell.v_flip));
                (same ? as_they_are : problem.cells).push_back(cell_position{c, r});
            }
        problem.unchanged_cells = std::move(as_they_are);
        return problem.status;
    }

    // Reads all the cells before writing anything. Several cells may show one tile, so once their
    // flips are undone they must agree: if a cell is edited and its mirrored twin is not, the
    // result is a conflict.
    screen_import_status keep_map(screen_import_result& out)
    {
        // Only the sign is tested later; a value of 0 or more says that content holds this tile's
        // picture.
        std::vector<int> owner(count, -1);  // the first cell that wrote each tile
        std::vector<tile_pixels> content(count);
        for (uint32_t r = 0; r < arrangement.height; ++r)
            for (uint32_t c = 0; c < arrangement.width; ++c) {
                const map_cell& cell = cell_at(c, r);
                cell_position at{c, r};
                bool handled = false;
                screen_import_status checked = check_unwritable(at, cell, handled);
                if (checked != screen_import_ok)
                    return checked;
                if (handled)
                    continue;
                tile_pixels numbers;
                cell_reading reading = read_cell(source, at, row_of(cell), false, numbers, problem);
                if (reading != cell_read)
                    return read_failure(reading, at, cell.palette_row);
                tile_pixels unflipped = flipped(numbers, cell.h_flip, cell.v_flip);
                // Needs no range check, because check_unwritable has already dealt with cells
                // outside the tiles.
                size_t index = cell.tile - request.form.first_tile;
                if (owner[index] < 0) {
                    owner[index] = static_cast<int>(r * arrangement.width + c);
                    content[index] = unflipped;
                } else if (content[index] != unflipped) {
                    return conflict(cell.tile);
                }
            }
        // Starts from a copy of the whole graphic, so tiles without an edit and any bytes past the
        // last whole tile are kept.
        out.tiles.assign(request.tiles, request.tiles + request.tiles_size);
        for (size_t index = 0; index < count; ++index) {
            // Skips tiles that no cell shows and those that still match the graphic or the export,
            // so changed_tiles lists real edits, in ascending order.
            if (owner[index] < 0 || unchanged(index, content[index]))
                continue;
            tile_of_pixels(content[index], request.form.bpp, out.tiles.data() + index * tile_size);
            out.changed_tiles.push_back(static_cast<uint32_t>(index));
        }
        out.arrangement = arrangement;
        out.tiles_before = out.tiles_after = count;
        return screen_import_ok;
    }

    // Sorts the cells into unchanged and changed, then finds a tile for each changed one: an
    // existing tile, a freed one, or a new one at the end. The order matters, since a tile may be
    // reused only after all cells that still need it are known.
    screen_import_status retile(screen_import_result& out)
    {
        const screen_form& form = request.form;
        tile_arrangement result = arrangement;
        // used_before marks what the map showed on entry, used what it still shows. Their
        // difference later gives the tiles that can be overwritten.
        std::vector<bool> used(count, false), used_before(count, false);
        struct pending {
            size_t cell;
            tile_pixels shown;
        };
        std::vector<pending> changed;
        for (uint32_t r = 0; r < arrangement.height; ++r)
            for (uint32_t c = 0; c < arrangement.width; ++c) {
                const map_cell& cell = cell_at(c, r);
                cell_position at{c, r};
                size_t index = 0;
                bool inside = cell.present && tile_index(cell, form, count, index);
                if (inside)
                    used_before[index] = true;
                // An untouched placeholder keeps its tile number, so the cell still points outside
                // the graphic. An edited one goes on and gets a real tile, unlike in keep_map,
                // where it is an error.
                if (!cell.present || (!inside && cell_shows(source, at, shown_colours, mark))) {
                    if (!cell.present && !cell_shows(source, at, shown_colours, -1))
                        return fail_cell(problem, screen_import_absent_edited, at, 0);
                    continue;
                }
                tile_pixels numbers;
                screen_import_problem first_try;
                // Kept apart from problem, because a failure in the cell's own row is no error
                // yet: another row may hold the colours.
                cell_reading own = read_cell(source, at, row_of(cell), false, numbers, first_try);
                if (inside && own == cell_read && unchanged(index, flipped(numbers, cell.h_flip, cell.v_flip))) {
                    used[index] = true;
                    continue;
                }
                // Its own row first, then the others in order.
                int chosen = -1;
                // Pass -1 stands for the cell's own row, and that row is skipped when k reaches
                // it. With own row 3 the order is 3, 0, 1, 2, 4 and on. At 8 bpp the rows read
                // alike, so only the first pass counts.
                for (int k = -1; k < palette_rows && chosen < 0; ++k) {
                    int row = k < 0 ? row_of(cell) : k;
                    if ((k >= 0 && row == row_of(cell)) || (form.bpp == 8 && k >= 0))
                        continue;
                    screen_import_problem ignored;
                    // Ambiguous colours take the lower number here, as either number shows the
                    // same colour. The loop ends at the first success, so numbers belongs to the
                    // chosen row.
                    if (read_cell(source, at, row, true, numbers, ignored) == cell_read)
                        chosen = row;
                }
                if (chosen < 0) {
                    // Names the pixel that stopped the cell's own row, not the one that failed in
                    // the last row tried.
                    problem.x = first_try.x;
                    problem.y = first_try.y;
                    problem.value = first_try.value;
                    return fail_cell(problem, screen_import_colour_not_in_row, at, -1);
                }
                map_cell& target = result.cells[static_cast<size_t>(r) * arrangement.width + c];
                // At 8 bpp the map's palette row is left as it was, since the choice among rows
                // means nothing there.
                if (form.bpp != 8)
                    target.palette_row = static_cast<uint8_t>(chosen);
                changed.push_back(pending{static_cast<size_t>(r) * arrangement.width + c, numbers});
            }

        // Pictures that an existing tile shows, with any flips, take it.
        tile_dictionary existing;
        for (size_t index = 0; index < count; ++index)
            add_tile(existing, original_tile(index), static_cast<uint32_t>(index));
        // These point into changed, which must not grow from here on.
        std::vector<const pending*> new_pictures;
        for (const pending& cell : changed) {
            auto found = existing.find(cell.shown);
            if (found == existing.end()) {
                new_pictures.push_back(&cell);
                continue;
            }
            // Must happen before the free tiles are listed, or a tile that a cell has just been
            // given could be overwritten with a new picture.
            used[found->second.index] = true;
            map_cell& target = result.cells[cell.cell];
            target.tile = static_cast<uint16_t>(form.first_tile + found->second.index);
            target.h_flip = found->second.h_flip;
            target.v_flip = found->second.v_flip;
        }

        // The rest into tiles this map used and no cell uses now, then after the last.
        std::vector<uint32_t> free_tiles;
        // A tile that this map did not show on entry is not offered even though no cell needs it,
        // so its content stays.
        for (size_t index = 0; index < count; ++index)
            if (used_before[index] && !used[index])
                free_tiles.push_back(static_cast<uint32_t>(index));
        // New pictures are matched among themselves as well, flips included: two edited cells that
        // mirror each other cost one tile, the second cell using a flip.
        tile_dictionary added;
        std::vector<std::pair<uint32_t, tile_pixels>> placed;
        size_t next_free = 0;
        size_t total = count;
        for (const pending* cell : new_pictures) {
            auto found = added.find(cell->shown);
            tile_match match;
            if (found != added.end()) {
                match = found->second;
            } else {
                // Freed tiles go first, in ascending order, and then the graphic grows. With 100
                // tiles, 4 and 9 free and three new pictures, they get 4, 9 and 100, and total
                // becomes 101.
                match.index = next_free < free_tiles.size() ? free_tiles[next_free++] : static_cast<uint32_t>(total++);
                add_tile(added, cell->shown, match.index);
                placed.emplace_back(match.index, cell->shown);
            }
            map_cell& target = result.cells[cell->cell];
            // Capped so that a number too large for 16 bits does not wrap to a low one; the range
            // check on total follows after the loop.
            target.tile = static_cast<uint16_t>(std::min<size_t>(form.first_tile + match.index, 0xFFFF));
            target.h_flip = match.h_flip;
            target.v_flip = match.v_flip;
        }
        // The highest number in use is first_tile + total - 1, so reaching tile_number_limit
        // exactly is allowed. Nothing has been written to out yet.
        if (form.first_tile + total > tile_number_limit) {
            problem.status = screen_import_tiles_past_range;
            problem.needed = total;
            problem.room = tile_number_limit - form.first_tile;
            return problem.status;
        }
        // A room of 0 sets no limit.
        if (request.room != 0 && total > request.room) {
            problem.status = screen_import_tiles_past_room;
            problem.needed = total;
            problem.room = request.room;
            return problem.status;
        }

        out.tiles.assign(request.tiles, request.tiles + request.tiles_size);
        if (total > count)
            out.tiles.resize(total * tile_size);  // the bytes past the last whole tile give way to the new tiles
        std::sort(placed.begin(), placed.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& tile : placed) {
            tile_of_pixels(tile.second, form.bpp, out.tiles.data() + tile.first * tile_size);
            out.changed_tiles.push_back(tile.first);
        }
        out.map_changed = false;
        // Compares the encoded entries, so a cell that was assigned its old tile, row and flips
        // again does not count as a change.
        for (size_t i = 0; i < result.cells.size(); ++i)
            if (entry_of_cell(result.cells[i]) != entry_of_cell(arrangement.cells[i]))
                out.map_changed = true;
        out.arrangement = std::move(result);
        out.tiles_before = count;
        out.tiles_after = total;
        return screen_import_ok;
    }
};

}  // namespace

// request.arrangement must not be null. out is replaced only on success; on failure problem says
// why and out keeps its content.
screen_import_status screen_from_png(const decoded_png& image, const screen_import_request& request,
                                     screen_import_result& out, screen_import_problem& problem)
{
    problem = screen_import_problem();
    const tile_arrangement& arrangement = *request.arrangement;
    uint32_t width = arrangement.width * tile_side, height = arrangement.height * tile_side;
    // The sizes must match exactly, as read_cell and cell_shows compute pixel positions from the
    // map without checking them against the image.
    if (image.width != width || image.height != height) {
        problem.status = screen_import_size_differs;
        problem.expected_width = width;
        problem.expected_height = height;
        problem.found_width = image.width;
        problem.found_height = image.height;
        return problem.status;
    }
    // Done before any cell is read, since each value is later used unchecked as a position in
    // by_index and in the PNG's palette.
    if (image.kind == png_indexed)
        for (size_t i = 0; i < image.values.size(); ++i)
            if (image.values[i] >= image.image_palette.size()) {
                problem.status = screen_import_index_outside_palette;
                problem.x = static_cast<uint32_t>(i % width);
                problem.y = static_cast<uint32_t>(i / width);
                problem.value = image.values[i];
                return problem.status;
            }
    // The values follow the order in which screen_importer declares its members, so a member added
    // or moved there has to be matched here.
    screen_importer importer{image, request, arrangement, problem, {}, 0, 0, 0, {}, {}, {}};
    importer.source.image = &image;
    importer.source.width = width;
    // Makes palette_rows tables at each depth, so any row number from the map's cells or the
    // search in retile has one. At 8 bpp they are all equal.
    for (int row = 0; row < palette_rows; ++row)
        importer.source.rows.push_back(make_row(image, request.form, request.colours, row));
    importer.tile_size = tile_bytes(request.form.bpp);
    importer.count = request.tiles_size / importer.tile_size;
    importer.original.resize(importer.count);
    importer.decoded.assign(importer.count, false);
    // Rebuilds the palette that render_screen drew with, appended entry included, because
    // cell_shows looks up the placeholder's colour at index mark.
    importer.shown_colours = request.colours;
    importer.mark = static_cast<int>(placeholder_index(request.colours));
    if (static_cast<size_t>(importer.mark) == request.colours.size())
        importer.shown_colours.push_back(placeholder_colour);
    screen_import_result result;
    screen_import_status status = request.retile ? importer.retile(result) : importer.keep_map(result);
    if (status == screen_import_ok)
        out = std::move(result);
    return status;
}

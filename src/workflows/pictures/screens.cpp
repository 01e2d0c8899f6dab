/*
 * Turns tile graphics laid out through a map into indexed PNG pictures, and turns edited pictures
 * back into tile and map bytes. Export resolves the settings into a map choice, reads map, tiles
 * and palette, renders them, and stores in the PNG a text record naming its sources with their
 * checksums. Import relies on that record alone to find the same tiles and map again, and refuses
 * if the map's bytes have changed since. Both planners only append to or fill planned outputs;
 * they write no file themselves. Outputs that reach the same path from several pictures are merged
 * against the bytes read from disk. Failures are reported where they are found and passed up as 1.
 */
#include "workflows/pictures/screens.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "base/counts.h"
#include "base/files.h"
#include "base/hex.h"
#include "base/messages.h"
#include "gfx/graphic_picture.h"
#include "gfx/screen.h"
#include "project/graphic_settings.h"
#include "project/project_file.h"
#include "rom/rom_file.h"
#include "rom/snes_rom.h"
#include "workflows/common/common_texts.h"
#include "workflows/common/game_files.h"
#include "workflows/pictures/palette_files.h"
#include "workflows/pictures/picture_files.h"
#include "workflows/pictures/pictures_texts.h"
#include "workflows/pictures/screens_texts.h"

namespace {

// Pads to at least six lowercase digits, so 0x8000 becomes "008000". The record's ROM address is
// written in this form and read back as base 16.
std::string hex6(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", value);
    return text;
}

// How the record names the map: "graphic:KEY", "file:PATH", "rom:ADDRESS:SIZE", "layout:PATH".
std::string map_record_text(const screen_map_choice& map, const std::string& map_key)
{
    // Whatever is written here must stay readable by read_map_record_text, because pictures
    // already exported carry this text. A ROM map at 0xC10000 of 2048 bytes gives
    // "rom:c10000:2048", with the address in hex and the size in decimal.
    switch (map.source) {
    case map_from_graphic: return "graphic:" + map_key;
    case map_from_file: return "file:" + map.file;
    case map_from_rom: return "rom:" + hex6(map.rom_address) + ":" + std::to_string(map.rom_size);
    case map_from_layout: break;
    }
    return "layout:" + map.file;
}

// The inverse of map_record_text. It returns false for a missing colon, an empty remainder, an
// unknown kind or a bad number, and reports no message itself; plan_screen_import does that.
bool read_map_record_text(const std::string& text, screen_map_choice& map)
{
    // Only the first colon separates the kind, so a path with colons of its own survives:
    // "file:C:/m.bin" splits into "file" and "C:/m.bin".
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    std::string kind = text.substr(0, colon), rest = text.substr(colon + 1);
    if (rest.empty())
        return false;
    // The parts are gathered in a local and copied to map only at the end, so a text that is
    // refused leaves the caller's choice as it was.
    screen_map_choice read;
    if (kind == "graphic") {
        read.source = map_from_graphic;
        read.graphic = rest;
    } else if (kind == "file" || kind == "layout") {
        read.source = kind == "file" ? map_from_file : map_from_layout;
        read.file = rest;
    } else if (kind == "rom") {
        size_t second = rest.find(':');
        uint64_t address = 0, size = 0;
        // The missing second colon must be tested first: with npos, second + 1 would wrap round to
        // 0 and the address would be read as the size too.
        if (second == std::string::npos ||
            !read_whole_number(rest.substr(0, second).c_str(), 16, 0xFFFFFF, address) ||
            !read_whole_number(rest.substr(second + 1).c_str(), 10, 0x1000000, size))
            return false;
        read.source = map_from_rom;
        read.rom_address = static_cast<uint32_t>(address);
        read.rom_size = static_cast<uint32_t>(size);
    } else {
        return false;
    }
    map = read;
    return true;
}

// What the messages call the map.
std::string map_shown_name(const screen_map_choice& map, const std::string& map_key)
{
    // For a graphic the messages show the path built from its key, for a ROM map the six-digit
    // address, and for the other two sources the path as given.
    switch (map.source) {
    case map_from_graphic: return graphic_file_path(map_key);
    case map_from_rom: return hex6(map.rom_address);
    case map_from_file:
    case map_from_layout: break;
    }
    return map.file;
}

// The map read from wherever it lies, as a screen; its bytes (or text) too,
// for the record's check.
int read_screen_map(const screen_map_choice& map, const std::string& map_key, uint32_t width,
                    const project_reading& reading, std::vector<file_identity>& inputs, tile_arrangement& arrangement,
                    std::vector<uint8_t>& bytes)
{
    std::string shown = map_shown_name(map, map_key);
    if (map.source == map_from_rom) {
        rom_file rom;
        // The ROM is opened through reading.rom_path and is not entered in inputs, unlike a map
        // that comes through read_input below.
        if (report_rom_read(read_rom_file_quietly(reading.rom_path, rom), reading.rom_path) != 0)
            return 1;
        size_t offset = hirom_to_offset(map.rom_address);
        // The offset is compared first so that the subtraction cannot wrap below zero. With an
        // image of 0x100000 bytes and an offset of 0xFFF00, 0x100 bytes remain, so a size of 0x200
        // is refused and 0x100 is accepted.
        if (offset > rom.image_size() || rom.image_size() - offset < map.rom_size)
            return report_failure(text_screen_map_outside_rom, map.rom_address, map.rom_size);
        bytes.assign(rom.image() + offset, rom.image() + offset + map.rom_size);
    } else {
        std::string path = map.source == map_from_graphic ? graphic_file_path(map_key) : map.file;
        if (read_input(path, bytes, inputs, uint64_t{1} << 24) != 0)
            return 1;
    }
    // A layout is text, not map entries, so it takes its own parser and never reaches
    // read_tilemap; the width argument plays no part for it.
    if (map.source == map_from_layout) {
        arrangement_text_problem problem;
        const char* file = shown.c_str();
        unsigned long line = static_cast<unsigned long>(problem.line);
        // Only the outcomes that need no position are answered here. Those that concern a place in
        // the text break out, to be reported with the line and word that the parser left in
        // problem.
        switch (read_arrangement_text(std::string(bytes.begin(), bytes.end()), arrangement, problem)) {
        case arrangement_text_ok: return 0;
        case arrangement_text_empty: return report_failure(text_layout_empty, file);
        case arrangement_text_not_utf8: return report_failure(text_layout_not_utf8, file);
        case arrangement_text_unknown_word:
        case arrangement_text_tile_too_large:
        case arrangement_text_row_too_large:
        case arrangement_text_too_wide: break;
        }
        // The parser fills problem during the call above, so the line has to be taken again before
        // it goes into a message.
        line = static_cast<unsigned long>(problem.line);
        unsigned long word = static_cast<unsigned long>(problem.word);
        switch (problem.status) {
        case arrangement_text_tile_too_large:
            return report_failure(text_layout_tile_too_large, file, line, word, problem.text.c_str());
        case arrangement_text_row_too_large:
            return report_failure(text_layout_row_too_large, file, line, word, problem.text.c_str());
        case arrangement_text_too_wide: return report_failure(text_layout_too_wide, file, line);
        default: break;
        }
        return report_failure(text_layout_unknown_word, file, line, word, problem.text.c_str());
    }
    // The width matters only from here on: it decides how the flat run of map entries is cut into
    // rows.
    switch (read_tilemap(bytes.data(), bytes.size(), width, arrangement)) {
    case tilemap_ok: return 0;
    case tilemap_empty: return report_failure(text_screen_map_empty, shown.c_str());
    case tilemap_bad_width: return report_failure(text_screen_map_width, width);
    case tilemap_odd_length: break;
    }
    // An odd length is the one outcome left at this point. The wording depends on the byte count,
    // since the singular has its own message.
    if (takes_singular(bytes.size()))
        return report_failure(text_screen_map_odd_one, shown.c_str());
    return report_failure(text_screen_map_odd, shown.c_str(), static_cast<unsigned long>(bytes.size()));
}

// Every colour a screen of this form can use: all rows, at most 256.
int screen_palette(const picture_palette_choice& choice, const screen_form& form, const project_reading& reading,
                   std::vector<file_identity>& inputs, palette& out)
{
    // One past the last colour that the last palette row can reach. It bounds the grey palette as
    // well as how much is taken from a file or the ROM.
    uint32_t wanted = std::min<uint32_t>(256, screen_row_end(form, palette_rows - 1));
    uint32_t numbers = 1u << form.bpp;
    // A form with no row size of its own steps by as many colours as a pixel can number: 4 bits
    // per pixel give 1 << 4 = 16.
    uint32_t per_row = form.colours_per_row ? form.colours_per_row : numbers;
    if (choice.source == palette_grey) {
        palette ramp = grey_ramp(form.bpp);
        // Filling with the ramp's first grey first gives the colours below base_colour a defined
        // value, because the loop skips them at depths other than 8.
        out.assign(wanted, ramp[0]);
        // Each row restarts the ramp. With 2 bits per pixel, rows of 4 and a base of 16, colour 21
        // gives (21 - 16) % 4 = 1 and takes ramp[1]. When rows are wider than the ramp the second
        // remainder repeats it: with rows of 16, an offset of 6 gives 6 % 4 = 2.
        for (uint32_t i = 0; i < wanted; ++i)
            if (form.bpp == 8)
                out[i] = ramp[i];
            else if (i >= form.base_colour)
                out[i] = ramp[((i - form.base_colour) % per_row) % numbers];
        return 0;
    }
    std::vector<uint8_t> bytes;
    std::string shown;
    if (choice.source == palette_from_file) {
        // Any palette file or savestate, as the pictures read it.
        palette_colours colours;
        if (read_palette_file(choice.file, static_cast<palette_raw_reading>(choice.raw_reading), colours, &inputs,
                              nullptr) != 0)
            return 1;
        shown = choice.file;
        // The words are split low byte first, the order in which the loop below joins them, so
        // that file and ROM palettes share the same conversion. Colours past wanted are dropped.
        for (size_t i = 0; i < colours.words.size() && i < wanted; ++i) {
            bytes.push_back(static_cast<uint8_t>(colours.words[i]));
            bytes.push_back(static_cast<uint8_t>(colours.words[i] >> 8));
        }
    } else {
        rom_file rom;
        if (report_rom_read(read_rom_file_quietly(reading.rom_path, rom), reading.rom_path) != 0)
            return 1;
        size_t offset = hirom_to_offset(choice.rom_address);
        // An offset equal to the image size is refused as well, since not even one byte could be
        // read there.
        if (offset >= rom.image_size())
            return report_failure(text_palette_outside_rom, choice.rom_address, 0, static_cast<int>(numbers));
        // Takes what is left of the image, up to two bytes for each wanted colour, and clears the
        // lowest bit so that no colour is cut in half. With 5 bytes left it takes 4, which makes
        // two colours.
        size_t available = std::min<size_t>(rom.image_size() - offset, size_t{2} * wanted) & ~size_t{1};
        bytes.assign(rom.image() + offset, rom.image() + offset + available);
    }
    out.clear();
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(snes_colour(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8))));
    // Only a palette without a single colour is refused here. One that is shorter than wanted
    // passes, because the cells may not use the later rows; render_screen answers
    // screen_palette_too_short when they do.
    if (out.empty())
        return report_failure(text_palette_too_short, shown.c_str(), 0, static_cast<int>(numbers),
                              static_cast<long>(2 * numbers), static_cast<long>(bytes.size()));
    return 0;
}

// The width and height are in cells of 8 by 8 pixels, and the size message multiplies them: 32 by
// 28 cells are shown as 256 by 224 pixels.
int report_screen_problem(const screen_problem& problem, const std::string& picture, const screen_form& form,
                          uint32_t width, uint32_t height)
{
    switch (problem.status) {
    case screen_palette_too_short:
        return report_failure(text_screen_palette_short, problem.cell.column, problem.cell.row, problem.row,
                              problem.needed, problem.count);
    case screen_too_large:
        return report_failure(text_screen_too_large, picture.c_str(), width * 8, height * 8,
                              static_cast<unsigned long>(largest_picture_pixels));
    case screen_bad_form:
    case screen_ok: break;
    }
    return report_failure(text_screen_bad_form, form.first_tile, form.colours_per_row, form.base_colour);
}

// Lists at most six cells so that a tile used all over a screen does not flood the message. Eight
// cells give six positions followed by " e mais 2"; exactly six give no ending.
std::string cells_text(const std::vector<cell_position>& cells)
{
    std::string text;
    size_t shown = std::min<size_t>(cells.size(), 6);
    for (size_t i = 0; i < shown; ++i) {
        if (i)
            text += ", ";
        text += "(" + std::to_string(cells[i].column) + ", " + std::to_string(cells[i].row) + ")";
    }
    if (cells.size() > shown)
        text += " e mais " + std::to_string(cells.size() - shown);
    return text;
}

// Each status uses only some fields of the problem, so a new status needs its own case here;
// otherwise it ends in the general "damaged" message at the bottom.
int report_screen_import_problem(const std::string& path, const screen_import_problem& p)
{
    const char* file = path.c_str();
    std::string colour = colour_value_text(p.value);
    switch (p.status) {
    case screen_import_size_differs:
        return report_failure(text_picture_size_differs, file, p.found_width, p.found_height, p.expected_width,
                              p.expected_height);
    case screen_import_index_outside_palette:
        return report_failure(text_screen_index_outside_palette, file, p.x, p.y, static_cast<unsigned>(p.value));
    case screen_import_colour_not_in_row:
        // A negative row means that no single row can be named for the cell, so this message
        // leaves the row number out.
        if (p.row < 0)
            return report_failure(text_screen_colour_in_no_row, file, p.cell.column, p.cell.row, p.x, p.y,
                                  colour.c_str());
        return report_failure(text_screen_colour_not_in_row, file, p.cell.column, p.cell.row, p.x, p.y, colour.c_str(),
                              p.row);
    case screen_import_colour_ambiguous:
        return report_failure(text_screen_colour_ambiguous, file, p.cell.column, p.cell.row, p.x, p.y, colour.c_str(),
                              p.row);
    case screen_import_tile_conflict:
        // When every cell showing the tile was edited there is no unchanged cell to list, and the
        // other message would end with an empty list.
        if (p.unchanged_cells.empty())
            return report_failure(text_screen_tile_conflict_all_edited, file, p.tile, cells_text(p.cells).c_str());
        return report_failure(text_screen_tile_conflict, file, p.tile, cells_text(p.cells).c_str(),
                              cells_text(p.unchanged_cells).c_str());
    case screen_import_placeholder_edited:
        return report_failure(text_screen_placeholder_edited, file, p.cell.column, p.cell.row);
    case screen_import_absent_edited: return report_failure(text_screen_absent_edited, file, p.cell.column, p.cell.row);
    case screen_import_tiles_past_range:
        // The message's second number is worked back from the room: the tile number limit less the
        // numbers still free.
        return report_failure(text_screen_tiles_past_range, file, static_cast<unsigned long>(p.needed),
                              tile_number_limit - static_cast<uint32_t>(p.room), static_cast<unsigned long>(p.room));
    case screen_import_tiles_past_room:
        return report_failure(text_screen_tiles_past_room, file, static_cast<unsigned long>(p.needed),
                              static_cast<unsigned long>(p.room));
    case screen_import_ok: break;
    }
    return report_failure(text_picture_damaged, file, "?");
}

// A map file that is the tile graphic's own file (links and hard links too).
int check_map_not_tiles(const screen_map_choice& map, const std::string& tiles_key)
{
    // Graphics are compared by key in the callers and a ROM map has no file of its own, so only
    // the two path sources need this test.
    if (map.source != map_from_file && map.source != map_from_layout)
        return 0;
    file_identity map_file, tiles_file;
    // Identities are compared instead of path texts, since two spellings can lead to one file. If
    // either file cannot be identified this returns 0, and the callers go on to read both files.
    if (identify_file(map.file.c_str(), map_file) == file_ok &&
        identify_file(graphic_file_path(tiles_key).c_str(), tiles_file) == file_ok && same_file(map_file, tiles_file))
        return report_failure(text_screen_map_is_tiles, map.file.c_str());
    return 0;
}

// The key data.xml gives the record at address, or empty.
std::string key_of(const project_reading& reading, uint32_t address)
{
    // The first entry with the address wins. Callers take an empty result to mean that the graphic
    // is not listed, so they must test for it before building a path from the key.
    for (const project_entry& entry : reading.entries)
        if (entry.address == address)
            return entry.pointer_text;
    return std::string();
}

std::string hex_key(uint32_t address) { return hex6(address); }

}  // namespace

// On failure out may already be partly changed, since the tile address and the map kind are set
// before the path is checked. A caller must not use out after a 1.
int screen_arrangement_of(const std::string& tiles, const screen_map_choice& map, graphic_arrangement& out)
{
    if (!address_of_name(tiles, out.tiles))
        return report_failure(text_picture_not_listed, tiles.c_str());
    out.arranged = true;
    // Clearing the path first keeps one from an earlier arrangement from staying beside a graphic
    // or ROM map.
    out.map_file.clear();
    switch (map.source) {
    // The map graphic's name is not stored. plan_screen_export reads this value as the entry that
    // owns the settings, so the arrangement has to be kept with the map graphic's own entry, not
    // with the tiles'.
    case map_from_graphic: out.map = arrangement_map_self; break;
    case map_from_file: out.map = arrangement_map_file; break;
    case map_from_layout: out.map = arrangement_map_layout; break;
    case map_from_rom:
        out.map = arrangement_map_rom;
        out.map_rom_address = map.rom_address;
        out.map_rom_size = map.rom_size;
        break;
    }
    if (map.source == map_from_file || map.source == map_from_layout) {
        if (!storable_palette_path(map.file))
            return report_failure(text_settings_path_not_storable, map.file.c_str());
        out.map_file = map.file;
    }
    return 0;
}

// The work runs in the order resolve, read, render, record, encode, and stops at the first
// failure. The comparison with an existing picture comes last because it needs the new bytes and
// the colours drawn.
int plan_screen_export(const project_entry& entry, const graphic_settings& form, const project_reading& reading,
                       std::vector<file_identity>& inputs, bool check_edited, planned_output& output, bool& edited,
                       screen_report* report)
{
    const graphic_arrangement& arrangement_form = form.arrangement;
    edited = false;
    std::string tiles_key = key_of(reading, arrangement_form.tiles);
    if (tiles_key.empty())
        return report_failure(text_picture_not_listed, hex_key(arrangement_form.tiles).c_str());
    screen_map_choice map;
    // A fresh choice already has map_from_graphic as its source, so the first two cases set only
    // the name.
    switch (arrangement_form.map) {
    case arrangement_map_self:
        map.graphic = entry.pointer_text;
        break;
    case arrangement_map_graphic:
        map.graphic = key_of(reading, arrangement_form.map_graphic);
        if (map.graphic.empty())
            return report_failure(text_picture_not_listed, hex_key(arrangement_form.map_graphic).c_str());
        break;
    case arrangement_map_file:
    case arrangement_map_layout:
        map.source = arrangement_form.map == arrangement_map_file ? map_from_file : map_from_layout;
        map.file = arrangement_form.map_file;
        break;
    case arrangement_map_rom:
        map.source = map_from_rom;
        map.rom_address = arrangement_form.map_rom_address;
        map.rom_size = arrangement_form.map_rom_size;
        break;
    }
    // Tiles and map must be different graphics: otherwise one file would be read both as pixels
    // and as map entries, and a retiling import would have two different contents for it. The
    // check after this one covers paths.
    if (map.source == map_from_graphic && map.graphic == tiles_key)
        return report_failure(text_screen_map_is_tiles, graphic_file_path(map.graphic).c_str());
    if (check_map_not_tiles(map, tiles_key) != 0)
        return 1;
    screen_form shape;
    shape.bpp = form.bpp;
    shape.first_tile = static_cast<uint32_t>(arrangement_form.tile_base);
    shape.colours_per_row = static_cast<uint32_t>(arrangement_form.row_colours);
    shape.base_colour = static_cast<uint32_t>(arrangement_form.base_colour);
    tile_arrangement arrangement;
    std::vector<uint8_t> map_bytes, tiles;
    if (read_screen_map(map, map.graphic, static_cast<uint32_t>(arrangement_form.map_width), reading, inputs,
                        arrangement, map_bytes) != 0 ||
        read_input(graphic_file_path(tiles_key), tiles, inputs) != 0)
        return 1;
    palette colours;
    if (screen_palette(form.palette, shape, reading, inputs, colours) != 0)
        return 1;
    std::string path = picture_file_path(entry.pointer_text);
    screen_picture drawn;
    screen_problem problem;
    // The drawing is refused as a whole when the form, the size or the palette does not fit; cells
    // without a tile do not stop it and come back in drawn.placeholders.
    if (render_screen(arrangement, tiles.data(), tiles.size(), shape, colours, drawn, problem) != screen_ok)
        return report_screen_problem(problem, path, shape, arrangement.width, arrangement.height);

    screen_record record;
    record.graphic = entry.pointer_text;
    record.tiles = tiles_key;
    record.arrangement = map_record_text(map, map.graphic);
    record.form = shape;
    // The width is taken from the arrangement as read, not from the settings, so it is also right
    // for a layout, whose text sets its own width. Import hands it back to read_screen_map.
    record.map_width = arrangement.width;
    // The checksum covers the raw bytes of the map, so for a layout even a change of spacing in
    // its text makes a later import refuse.
    record.map_crc = screen_crc(map_bytes.data(), map_bytes.size());
    record.tiles_crc = screen_crc(tiles.data(), tiles.size());
    record.colours = colours;
    // Import passes these to screen_from_png as request.exported, which gives it the state of each
    // shown tile at the time of export.
    record.tile_crcs = shown_tile_crcs(arrangement, tiles.data(), tiles.size(), shape);
    output.path = path;
    std::string fault;
    if (encode_indexed_png(drawn.picture, 8, drawn.colours, screen_record_text(record), 6, output.bytes, fault) != 0)
        return report_failure(text_picture_encode_failed, path.c_str(), fault.c_str());
    if (report) {
        report->picture = path;
        // Cells are stored row by row, so the cell in column 3 of row 2 on a map 32 wide is entry
        // 2 * 32 + 3 = 67.
        for (const cell_position& cell : drawn.placeholders)
            report->placeholders.push_back(
                "(" + std::to_string(cell.column) + ", " + std::to_string(cell.row) + ") tile " +
                std::to_string(arrangement.cells[static_cast<size_t>(cell.row) * arrangement.width + cell.column].tile));
    }
    // A picture there that shows other colours holds edits not imported yet.
    if (check_edited && kind_of_path(path.c_str()) == path_regular) {
        std::vector<uint8_t> present;
        decoded_png found;
        // Equal bytes settle the matter without decoding. Otherwise the picture must decode and
        // have the same size before its pixels can be compared; a file that cannot be read counts
        // as different.
        bool same = read_regular_file(path.c_str(), largest_picture_input, present) == file_ok &&
                    (present == output.bytes ||
                     (decode_png(present.data(), present.size(), found, fault) == png_read_ok &&
                      found.width == drawn.picture.width && found.height == drawn.picture.height));
        // Colours are compared, not palette indices, so a picture saved again by another program
        // with its palette reordered or as true colour does not count as edited.
        for (size_t i = 0; same && present != output.bytes && i < found.values.size(); ++i) {
            uint64_t shown = found.values[i];
            if (found.kind == png_indexed)
                shown = shown < found.image_palette.size()
                            ? colour_code(found.image_palette[static_cast<size_t>(shown)])
                            : ~uint64_t{0};
            same = shown == colour_code(drawn.colours[drawn.picture.pixels[i]]);
        }
        // The graphic's own sheet, unedited, holds nothing to lose either.
        if (!same) {
            std::vector<uint8_t> graphic, back;
            graphic_import_problem sheet_problem;
            // The picture at this path may still be the plain tile sheet of the same graphic. If
            // it converts back to exactly the bytes in the graphic's file, overwriting it loses
            // nothing; if any step fails, it counts as edited.
            same = read_regular_file(graphic_file_path(entry.pointer_text).c_str(), largest_picture_input, graphic) ==
                       file_ok &&
                   graphic_from_png(present.data(), present.size(), entry.pointer_text, 0, back, sheet_problem) ==
                       import_ok &&
                   back == graphic;
        }
        // Edits are only signalled, not refused: the function still returns 0 with output filled,
        // and the caller decides. Without check_edited, or with no regular file at the path,
        // edited stays false.
        edited = !same;
    }
    return 0;
}

// Checks that need only the picture and its record come before any project file is read. On
// failure outputs may already hold the tiles or the map of this picture, so the whole plan has to
// be dropped after a 1.
int plan_screen_import(const std::string& picture_path, const std::vector<uint8_t>& png, bool retile, size_t room,
                       const project_reading& reading, std::vector<file_identity>& inputs,
                       std::vector<planned_output>& outputs, screen_report* report)
{
    const char* file = picture_path.c_str();
    decoded_png image;
    std::string fault;
    switch (decode_png(png.data(), png.size(), image, fault)) {
    case png_read_ok: break;
    case png_not_png: return report_failure(text_picture_not_png, file);
    case png_too_large: return report_failure(text_picture_too_large, file, image.width, image.height);
    case png_damaged: return report_failure(text_picture_damaged, file, fault.c_str());
    }
    screen_record record;
    screen_map_choice map;
    // The order of these tests matters: the map text can be taken apart only after the record has
    // been read.
    if (!image.has_record || !read_screen_record(image.record_text, record) ||
        !read_map_record_text(record.arrangement, map))
        return report_failure(text_screen_not_screen, file);
    // The picture must be the graphic's whose picture it is.
    std::string map_key = map.source == map_from_graphic ? map.graphic : std::string();
    // A copy under another name is refused, because the record, not the file name, decides which
    // tiles and map get written.
    if (picture_file_path(record.graphic) != picture_path)
        return report_failure(text_picture_other_graphic, file, record.graphic.c_str());
    // Retiling has to write a new map, and this import writes one only to a graphic or a map file,
    // so ROM maps and layouts are turned away before any work is done.
    if (retile && map.source == map_from_rom)
        return report_failure(text_screen_retile_rom_map, map.rom_address);
    if (retile && map.source == map_from_layout)
        return report_failure(text_screen_retile_layout, map.file.c_str());

    // The graphics it names must still be listed.
    auto listed = [&](const std::string& key) {
        for (const project_entry& entry : reading.entries)
            if (entry.pointer_text == key)
                return true;
        return false;
    };
    for (const std::string& key : {record.graphic, record.tiles, map_key})
        if (!key.empty() && !listed(key))
            return report_failure(text_picture_not_listed, key.c_str());
    if (map.source == map_from_graphic && map_key == record.tiles)
        return report_failure(text_screen_map_is_tiles, graphic_file_path(map_key).c_str());
    if (check_map_not_tiles(map, record.tiles) != 0)
        return 1;
    tile_arrangement arrangement;
    std::vector<uint8_t> map_bytes, tiles;
    // The tiles and the map are what this import writes: no inputs to keep.
    std::vector<file_identity> written_back;
    if (read_screen_map(map, map_key, record.map_width, reading, written_back, arrangement, map_bytes) != 0 ||
        read_input(graphic_file_path(record.tiles), tiles, written_back) != 0)
        return 1;
    // Cells are matched to tiles through the map, so pixels drawn through a different one would
    // land in the wrong tiles. The tiles themselves are not held to such a test here; their
    // checksums go into the request below.
    if (screen_crc(map_bytes.data(), map_bytes.size()) != record.map_crc)
        return report_failure(text_screen_map_changed, file, map_shown_name(map, map_key).c_str());

    screen_import_request request;
    // The request holds pointers to the arrangement, the tile bytes and the record's checksums, so
    // those locals must stay alive and unchanged until screen_from_png returns.
    request.arrangement = &arrangement;
    request.tiles = tiles.data();
    request.tiles_size = tiles.size();
    request.form = record.form;
    request.colours = record.colours;
    request.retile = retile;
    request.room = room;
    request.exported = &record.tile_crcs;
    screen_import_result result;
    screen_import_problem problem;
    if (screen_from_png(image, request, result, problem) != screen_import_ok)
        return report_screen_import_problem(picture_path, problem);
    if (report) {
        report->picture = picture_path;
        report->tiles_path = graphic_file_path(record.tiles);
        report->tiles_changed = result.changed_tiles.size();
        report->tiles_before = result.tiles_before;
        report->tiles_after = result.tiles_after;
        report->map_changed = result.map_changed;
    }
    // Copied because result.tiles is moved into the output next, while the new record and the new
    // drawing still need these bytes.
    std::vector<uint8_t> new_tiles = result.tiles;
    // Unchanged tiles produce no output. The tiles as read are passed as the base, so that several
    // pictures sharing one tile graphic can each bring their own edits.
    if (result.tiles != tiles &&
        add_picture_output(outputs, planned_output{graphic_file_path(record.tiles), std::move(result.tiles)}, tiles) != 0)
        return 1;
    if (result.map_changed) {
        std::vector<uint8_t> new_map = tilemap_bytes(result.arrangement);
        std::string map_path = map.source == map_from_graphic ? graphic_file_path(map_key) : map.file;
        // The picture's record follows the new map, so that the next import reads it.
        screen_record renewed = record;
        // All three checksums must describe the state after this import. With the old map
        // checksum, the next import of the same picture would be refused as having a changed map.
        renewed.map_crc = screen_crc(new_map.data(), new_map.size());
        renewed.tiles_crc = screen_crc(new_tiles.data(), new_tiles.size());
        renewed.tile_crcs = shown_tile_crcs(result.arrangement, new_tiles.data(), new_tiles.size(), record.form);
        screen_picture drawn;
        screen_problem drawn_problem;
        // The picture is drawn again from the new tiles and map instead of keeping the PNG that
        // was read, so that its pixels and its record agree.
        if (render_screen(result.arrangement, new_tiles.data(), new_tiles.size(), record.form, record.colours, drawn,
                          drawn_problem) != screen_ok)
            return report_screen_problem(drawn_problem, picture_path, record.form, arrangement.width,
                                         arrangement.height);
        planned_output picture;
        picture.path = picture_path;
        if (encode_indexed_png(drawn.picture, 8, drawn.colours, screen_record_text(renewed), 6, picture.bytes, fault) != 0)
            return report_failure(text_picture_encode_failed, file, fault.c_str());
        // The map is added only after the picture has been encoded, and merged against the map as
        // read in the same way as the tiles.
        if (add_picture_output(outputs, planned_output{map_path, std::move(new_map)}, map_bytes) != 0)
            return 1;
        outputs.push_back(std::move(picture));
        // The picture read is written anew on purpose.
        file_identity own;
        // The picture is now an output as well, so each entry in inputs that identifies the same
        // file is removed. When the map did not change the picture is not rewritten and stays
        // listed.
        if (identify_file(picture_path.c_str(), own) == file_ok)
            inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                                        [&](const file_identity& input) { return same_file(input, own); }),
                         inputs.end());
    }
    return 0;
}

// Each call for one path must pass the same base, since a change is recognised only by its
// difference from it. Merged bytes stay in the first output, so a third picture is checked against
// the first two together.
int add_picture_output(std::vector<planned_output>& outputs, planned_output output, const std::vector<uint8_t>& base)
{
    for (planned_output& other : outputs) {
        // Paths are compared as text, so callers must spell a given file the same way each time.
        if (other.path != output.path)
            continue;
        std::vector<uint8_t>& mine = other.bytes;
        const std::vector<uint8_t>& theirs = output.bytes;
        // Nothing to add when both agree or when the new output leaves the file as it is; what is
        // already planned is kept, even if its length differs.
        if (mine == theirs || theirs == base)
            return 0;
        // The planned output changes nothing, so the new one replaces it whole. This is how a
        // single change of length gets through.
        if (mine == base) {
            mine = theirs;
            return 0;
        }
        if (mine.size() != theirs.size() || mine.size() != base.size())
            return report_failure(text_outputs_disagree, output.path.c_str());
        // With base 10 20 30, planned 11 20 30 and new 10 20 31, the result is 11 20 31. If both
        // had changed the first byte, to 11 and 12, the merge would be refused.
        for (size_t i = 0; i < mine.size(); ++i) {
            if (theirs[i] == base[i] || theirs[i] == mine[i])
                continue;
            // Bytes before this one may already have been merged in place, so after a refusal
            // outputs holds a mixture and must not be written.
            if (mine[i] != base[i])
                return report_failure(text_outputs_disagree, output.path.c_str());
            mine[i] = theirs[i];
        }
        return 0;
    }
    outputs.push_back(std::move(output));
    return 0;
}

/*
 * Turns the text of graficos.ini into a sorted list of settings records and back, and looks up,
 * replaces or drops records in that list. Both directions run through the keys table: the reader
 * finds a line's row by name and lets its read function fill the newest section's record, and the
 * printer calls the text function of the same rows in table order. Reading works on a local list
 * that replaces the caller's at the end, so a failure leaves the old settings in place and
 * describes itself in a settings_problem. The lookups are binary searches and need the ascending
 * order that reading and insertion keep.
 */
#include "project/graphic_settings.h"

#include <algorithm>
#include <cstdio>

#include "base/hex.h"
#include "base/messages.h"
#include "project/project_texts.h"
#include "project/text_encoding.h"

namespace {

const char line_end[] = "\r\n";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Inner blanks stay, so a path such as "my file.pal" passes through whole. A text of blanks alone
// gives an empty one: first runs up to last and the second loop has nothing left to do.
std::string trimmed(const std::string& text)
{
    size_t first = 0, last = text.size();
    while (first < last && is_blank(text[first]))
        ++first;
    while (last > first && is_blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// value is written on success alone, so callers may pass a record's field directly. The upper
// limit goes to read_whole_number and the lower one is checked here; callers ask for at most 1023,
// which fits the int.
bool read_decimal(const std::string& text, uint64_t low, uint64_t high, int& value)
{
    uint64_t number = 0;
    if (text.empty() || !read_whole_number(text.c_str(), 10, high, number) || number < low)
        return false;
    value = static_cast<int>(number);
    return true;
}

bool read_address(const std::string& text, uint32_t& address)
{
    // Plain digits, as the record's own: no sign, no prefix.
    if (!is_hex_word(text.c_str(), text.size(), 6))
        return false;
    uint64_t number = 0;
    if (!read_whole_number(text.c_str(), 16, 0xFFFFFF, number))
        return false;
    address = static_cast<uint32_t>(number);
    return true;
}

// Pads to six digits, so 0x391 prints as "000391", a form read_address takes back. The buffer also
// has room for the eight digits of a full 32-bit value.
std::string hex6(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", value);
    return text;
}

// ---- the keys: one row each, read and printed from here alone ----

settings_read_status read_bpp(const std::string& value, graphic_settings& settings)
{
    int bpp = 0;
    // The range alone would let 3, 5, 6 and 7 through, hence the second test against the three
    // depths.
    if (!read_decimal(value, 2, 8, bpp) || (bpp != 2 && bpp != 4 && bpp != 8))
        return settings_bad_bpp;
    settings.bpp = bpp;
    return settings_ok;
}

settings_read_status read_width(const std::string& value, graphic_settings& settings)
{
    return read_decimal(value, 1, 256, settings.tiles_per_row) ? settings_ok : settings_bad_width;
}

// The first word picks the source and the rest is its argument: "file my pal.bin" splits into
// "file" and "my pal.bin". A source with a missing argument, or grey with one, ends in
// settings_bad_palette. The row is left alone, so palette_row may stand before or after palette in
// a section.
settings_read_status read_palette(const std::string& value, graphic_settings& settings)
{
    size_t space = value.find_first_of(" \t");
    // Without a blank, space is npos and substr takes the whole value as the kind.
    std::string kind = value.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : trimmed(value.substr(space));
    picture_palette_choice& palette = settings.palette;
    if (kind == "grey" && rest.empty()) {
        palette.source = palette_grey;
        // The fields of the other sources are emptied, so that the record holds nothing its source
        // does not use.
        palette.file.clear();
        palette.rom_address = 0;
        return settings_ok;
    }
    if (kind == "file" && !rest.empty()) {
        palette.source = palette_from_file;
        palette.file = rest;
        palette.rom_address = 0;
        return settings_ok;
    }
    if (kind == "rom" && !rest.empty()) {
        // A wrong address has its own status, which lets the reader report the address without the
        // word before it.
        if (!read_address(rest, palette.rom_address))
            return settings_bad_palette_address;
        palette.source = palette_from_rom;
        palette.file.clear();
        return settings_ok;
    }
    return settings_bad_palette;
}

settings_read_status read_palette_row(const std::string& value, graphic_settings& settings)
{
    return read_decimal(value, 0, 255, settings.palette.row) ? settings_ok : settings_bad_palette_row;
}

std::string bpp_text(const graphic_settings& settings) { return std::to_string(settings.bpp); }
std::string width_text(const graphic_settings& settings) { return std::to_string(settings.tiles_per_row); }
// Never empty, so each section gets a palette line, even for the default.
std::string palette_text(const graphic_settings& settings)
{
    switch (settings.palette.source) {
    case palette_from_file: return "file " + settings.palette.file;
    case palette_from_rom: return "rom " + hex6(settings.palette.rom_address);
    case palette_grey: break;
    }
    return "grey";
}
std::string palette_row_text(const graphic_settings& settings) { return std::to_string(settings.palette.row); }

// This is what makes a graphic a screen. The flag is needed beside the number because 000000 is
// itself a readable record and cannot stand for "not given".
settings_read_status read_tiles(const std::string& value, graphic_settings& settings)
{
    if (!read_address(value, settings.arrangement.tiles))
        return settings_bad_tiles;
    settings.arrangement.arranged = true;
    return settings_ok;
}

settings_read_status read_map(const std::string& value, graphic_settings& settings)
{
    size_t space = value.find_first_of(" \t");
    std::string kind = value.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : trimmed(value.substr(space));
    // The work is done on a copy, which keeps the tiles and numbers that earlier lines of the
    // section gave. The record changes only once the whole value has proved right.
    graphic_arrangement read = settings.arrangement;
    // What an earlier source may have left is cleared first, since the comparison of arrangements
    // looks at these fields whatever the source is.
    read.map_graphic = read.map_rom_address = read.map_rom_size = 0;
    read.map_file.clear();
    if (kind == "self" && rest.empty()) {
        read.map = arrangement_map_self;
    } else if (kind == "graphic" && read_address(rest, read.map_graphic)) {
        read.map = arrangement_map_graphic;
    } else if ((kind == "file" || kind == "layout") && storable_palette_path(rest)) {
        read.map = kind == "file" ? arrangement_map_file : arrangement_map_layout;
        read.map_file = rest;
    } else if (kind == "rom") {
        // The argument is two hexadecimal numbers: "rom c10000 800" leaves "c10000 800" here, the
        // gap is at 6, and the map is 0x800 (2048) bytes at 0xc10000.
        size_t gap = rest.find_first_of(" \t");
        uint64_t size = 0;
        // A missing size, a size of zero and one above 0x20000 are all refused. The test for the
        // gap must come first, as substr would throw on npos.
        if (gap == std::string::npos || !read_address(rest.substr(0, gap), read.map_rom_address) ||
            !read_whole_number(trimmed(rest.substr(gap)).c_str(), 16, 0x20000, size) || size == 0)
            return settings_bad_map;
        read.map = arrangement_map_rom;
        read.map_rom_size = static_cast<uint32_t>(size);
    } else {
        return settings_bad_map;
    }
    settings.arrangement = read;
    return settings_ok;
}

settings_read_status read_map_width(const std::string& value, graphic_settings& settings)
{
    return read_decimal(value, 1, 256, settings.arrangement.map_width) ? settings_ok : settings_bad_map_width;
}
settings_read_status read_tile_base(const std::string& value, graphic_settings& settings)
{
    return read_decimal(value, 0, 1023, settings.arrangement.tile_base) ? settings_ok : settings_bad_tile_base;
}
// 0 is a valid value here, not a missing one, so the range starts there and still admits a full
// 256.
settings_read_status read_row_colours(const std::string& value, graphic_settings& settings)
{
    return read_decimal(value, 0, 256, settings.arrangement.row_colours) ? settings_ok : settings_bad_row_colours;
}
settings_read_status read_base_colour(const std::string& value, graphic_settings& settings)
{
    return read_decimal(value, 0, 255, settings.arrangement.base_colour) ? settings_ok : settings_bad_base_colour;
}

// The screen's keys are written for graphics shown as screens only (or
// holding a screen's key without its tiles, so that nothing read is lost).
bool arranged(const graphic_settings& settings) { return settings.arrangement != graphic_arrangement(); }

// Only a tiles key that was given is written: one made up would turn a
// screen's other keys, read alone, into a screen of graphic 000000.
std::string tiles_text(const graphic_settings& settings)
{
    // Tests the flag and not arranged(), which is also true for a record that has other screen
    // keys but no tiles.
    return settings.arrangement.arranged ? hex6(settings.arrangement.tiles) : std::string();
}
// Once one screen field differs from its default the map line is written, "self" included.
std::string map_text(const graphic_settings& settings)
{
    const graphic_arrangement& a = settings.arrangement;
    if (!arranged(settings))
        return std::string();
    switch (a.map) {
    case arrangement_map_graphic: return "graphic " + hex6(a.map_graphic);
    case arrangement_map_file: return "file " + a.map_file;
    case arrangement_map_layout: return "layout " + a.map_file;
    case arrangement_map_rom: {
        char size[16];
        // Hexadecimal without padding, as read_map expects it: 2048 prints as "800".
        std::snprintf(size, sizeof size, "%x", a.map_rom_size);
        return "rom " + hex6(a.map_rom_address) + " " + size;
    }
    case arrangement_map_self: break;
    }
    return "self";
}
// Gives the number for all four numeric screen keys or for none. With map_width = 64 as the sole
// screen key read, the printed section also gets map = self, tile_base = 0, row_colours = 0 and
// base_colour = 0, but no tiles line; reading that back gives an equal arrangement.
std::string arranged_number(const graphic_settings& settings, int value)
{
    return arranged(settings) ? std::to_string(value) : std::string();
}
std::string map_width_text(const graphic_settings& settings)
{
    return arranged_number(settings, settings.arrangement.map_width);
}
std::string tile_base_text(const graphic_settings& settings)
{
    return arranged_number(settings, settings.arrangement.tile_base);
}
std::string row_colours_text(const graphic_settings& settings)
{
    return arranged_number(settings, settings.arrangement.row_colours);
}
std::string base_colour_text(const graphic_settings& settings)
{
    return arranged_number(settings, settings.arrangement.base_colour);
}


// A key: its name, how its value is read into the record, and its value as
// printed (an empty text: the line is left out, for a setting a graphic may
// lack; its absence then reads back as the record's default).
struct settings_key {
    const char* name;
    settings_read_status (*read)(const std::string& value, graphic_settings& settings);
    std::string (*text)(const graphic_settings& settings);
};

// The order here is the order of the printed lines and of the names in the unknown-key message.
// Names must be unique, because the reader's search does not stop at the first match.
const settings_key keys[] = {
    {"bpp", read_bpp, bpp_text},
    {"width", read_width, width_text},
    {"palette", read_palette, palette_text},
    {"palette_row", read_palette_row, palette_row_text},
    {"tiles", read_tiles, tiles_text},
    {"map", read_map, map_text},
    {"map_width", read_map_width, map_width_text},
    {"tile_base", read_tile_base, tile_base_text},
    {"row_colours", read_row_colours, row_colours_text},
    {"base_colour", read_base_colour, base_colour_text},
};
// Also sizes the reader's key_lines and serves as its "no such key" index, so a new row needs no
// change there.
constexpr size_t key_count = sizeof keys / sizeof keys[0];

// Printed at the top of the file. Each line must begin with ';' and end in CR LF, or the reader
// would take it for a setting and refuse the file. The keys are listed by hand, so a new row in
// the table needs its line here too.
const char file_comment[] =
    "; gmtools: a forma de cada gráfico em gmtool png, bin e catalog e no diálogo.\r\n"
    "; [REGISTRO] do gráfico em data.xml, e abaixo dele:\r\n"
    ";   bpp = 2, 4 ou 8\r\n"
    ";   width = tiles por linha, de 1 a 256\r\n"
    ";   palette = grey | file CAMINHO | rom ENDERECO (HiROM, na ROM do projeto)\r\n"
    ";   palette_row = de 0 a 255\r\n"
    "; e, num gráfico mostrado como tela (tiles arrumados por um mapa):\r\n"
    ";   tiles = REGISTRO do gráfico de tiles\r\n"
    ";   map = self | graphic REGISTRO | file CAMINHO | rom ENDERECO TAMANHO | layout CAMINHO\r\n"
    ";   map_width = entradas por linha, de 1 a 256; tile_base = de 0 a 1023\r\n"
    ";   row_colours = cores por linha da paleta (0: 2^bpp); base_colour = de 0 a 255\r\n"
    "; Uma chave ausente fica no padrão (4, 16, grey, 0). Os comentários não são\r\n"
    "; guardados quando o gmtool grava este arquivo.\r\n";

// Returns the status it stores, so that the reader can fill the problem and leave in one
// statement. An earlier_line of 0 means that no earlier line is involved.
settings_read_status fail(settings_problem& problem, settings_read_status status, size_t line, std::string text,
                          size_t earlier_line = 0)
{
    problem.status = status;
    problem.line = line;
    problem.earlier_line = earlier_line;
    problem.text = std::move(text);
    return status;
}

}  // namespace

// A path or address counts only where the source uses it: two grey palettes with different
// leftover paths are equal. raw_reading, which graficos.ini does not keep, takes no part.
bool operator==(const picture_palette_choice& a, const picture_palette_choice& b)
{
    return a.source == b.source && a.row == b.row && (a.source != palette_from_file || a.file == b.file) &&
           (a.source != palette_from_rom || a.rom_address == b.rom_address);
}

// arranged() compares with a default record through this, so a new field must be added here as
// well; otherwise a graphic that differs in that field alone would print without its screen keys.
bool operator==(const graphic_arrangement& a, const graphic_arrangement& b)
{
    return a.arranged == b.arranged && a.tiles == b.tiles && a.map == b.map && a.map_graphic == b.map_graphic &&
           a.map_file == b.map_file && a.map_rom_address == b.map_rom_address && a.map_rom_size == b.map_rom_size &&
           a.map_width == b.map_width && a.tile_base == b.tile_base && a.row_colours == b.row_colours &&
           a.base_colour == b.base_colour;
}

bool same_form(const graphic_settings& a, const graphic_settings& b)
{
    return a.bpp == b.bpp && a.tiles_per_row == b.tiles_per_row && a.palette == b.palette &&
           a.arrangement == b.arrangement;
}

// One pass over the lines, stopping at the first problem. Each line is checked for encoding, then
// taken as blank or comment, section, or setting, in that order.
settings_read_status read_graphic_settings(const std::string& text, graphic_settings_list& list,
                                           settings_problem& problem)
{
    problem = settings_problem();
    graphic_settings_list read;
    // Runs parallel to read, which therefore has to stay in file order until the loop is over.
    std::vector<size_t> section_lines;       // of each entry of read
    // Zero means "not given yet", which works because lines are counted from 1.
    size_t key_lines[key_count] = {};        // of the current section's keys
    size_t start = 0, number = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    while (start < text.size()) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++number;
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Without a final line feed this lands one past the end of the text, which the loop's
        // condition takes as finished.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comes before comments are skipped, so a comment in another encoding is refused as well.
        // The problem's text stays empty, as the line is not valid text to show.
        if (!is_utf8(line))
            return fail(problem, settings_not_utf8, number, std::string());
        std::string content = trimmed(line);
        if (content.empty() || content[0] == ';' || content[0] == '#')
            continue;
        if (content[0] == '[') {
            uint32_t address = 0;
            // The test of the last character also guards the substr: a lone "[" has size 1, and
            // size - 2 would wrap round.
            if (content.back() != ']' || !read_address(trimmed(content.substr(1, content.size() - 2)), address))
                return fail(problem, settings_bad_section, number, content);
            // Compares numbers, not spellings, so "[391]" and "[000391]" are the same record.
            for (size_t i = 0; i < read.size(); ++i)
                if (read[i].address == address)
                    return fail(problem, settings_section_twice, number, hex6(address), section_lines[i]);
            graphic_settings settings;
            settings.address = address;
            read.push_back(settings);
            section_lines.push_back(number);
            // The next section may give the same keys again.
            std::fill(std::begin(key_lines), std::end(key_lines), size_t{0});
            continue;
        }
        // The first '=' splits the line, so a path may contain others: "palette = file a=b.pal"
        // gives the value "file a=b.pal".
        size_t equals = content.find('=');
        if (equals == std::string::npos)
            return fail(problem, settings_not_a_setting, number, content);
        std::string name = trimmed(content.substr(0, equals));
        std::string value = trimmed(content.substr(equals + 1));
        size_t which = key_count;
        for (size_t k = 0; k < key_count; ++k)
            if (name == keys[k].name)
                which = k;
        if (which == key_count)
            return fail(problem, settings_unknown_key, number, name);
        // Guards the read.back() below. An unknown name is reported as such even before the first
        // section, because that test comes earlier.
        if (read.empty())
            return fail(problem, settings_outside_section, number, name);
        if (key_lines[which] != 0)
            return fail(problem, settings_key_twice, number, name, key_lines[which]);
        key_lines[which] = number;
        // The last record is the current section's, which is why sorting has to wait until all
        // lines are read.
        settings_read_status status = keys[which].read(value, read.back());
        // That status comes from a value starting with "rom", so dropping three characters leaves
        // the address: "rom zz" is reported as "zz".
        if (status != settings_ok)
            return fail(problem, status, number, status == settings_bad_palette_address ? trimmed(value.substr(3)) : value);
    }
    std::sort(read.begin(), read.end(),
              [](const graphic_settings& a, const graphic_settings& b) { return a.address < b.address; });
    list = std::move(read);
    return settings_ok;
}

// Sorts a copy, so the caller's list keeps its order and equal settings give equal bytes. A record
// with default settings prints four lines: bpp = 4, width = 16, palette = grey and palette_row =
// 0.
std::string graphic_settings_text(const graphic_settings_list& list)
{
    graphic_settings_list sorted = list;
    std::sort(sorted.begin(), sorted.end(),
              [](const graphic_settings& a, const graphic_settings& b) { return a.address < b.address; });
    std::string text = file_comment;
    for (const graphic_settings& settings : sorted) {
        // An empty line sets each section off from what stands above it.
        text += line_end;
        text += "[" + hex6(settings.address) + "]" + line_end;
        for (const settings_key& key : keys) {
            // An empty value leaves the line out, which is how a graphic that is no screen goes
            // without the screen keys.
            std::string value = key.text(settings);
            if (!value.empty())
                text += std::string(key.name) + " = " + value + line_end;
        }
    }
    return text;
}

// Meant for a problem that read_graphic_settings filled; settings_ok has no message of its own and
// ends at the last return.
int report_settings_problem(const settings_problem& p)
{
    unsigned long line = static_cast<unsigned long>(p.line);
    unsigned long earlier = static_cast<unsigned long>(p.earlier_line);
    const char* text = p.text.c_str();
    switch (p.status) {
    case settings_not_utf8: return report_failure(text_settings_not_utf8, line);
    case settings_outside_section: return report_failure(text_settings_outside_section, line, text);
    case settings_bad_section: return report_failure(text_settings_bad_section, line, text);
    case settings_section_twice: return report_failure(text_settings_section_twice, line, text, earlier);
    case settings_not_a_setting: return report_failure(text_settings_not_a_setting, line, text);
    case settings_unknown_key: {
        // The keys there are, as the table has them: "bpp, width, ..., row_colours e base_colour".
        std::string names;
        // The first name gets no joint, the last one the joint from the project's texts, and those
        // between a comma.
        for (size_t k = 0; k < key_count; ++k)
            names += std::string(k == 0 ? "" : k + 1 == key_count ? text_settings_last_key_joint : ", ") + keys[k].name;
        return report_failure(text_settings_unknown_key, line, text, names.c_str());
    }
    case settings_key_twice: return report_failure(text_settings_key_twice, line, text, earlier);
    case settings_bad_bpp: return report_failure(text_settings_bad_bpp, line, text);
    case settings_bad_width: return report_failure(text_settings_bad_width, line, text);
    case settings_bad_palette: return report_failure(text_settings_bad_palette, line, text);
    case settings_bad_palette_address: return report_failure(text_settings_bad_palette_address, line, text);
    case settings_bad_palette_row: return report_failure(text_settings_bad_palette_row, line, text);
    case settings_bad_tiles: return report_failure(text_settings_bad_tiles, line, text);
    case settings_bad_map: return report_failure(text_settings_bad_map, line, text);
    case settings_bad_map_width: return report_failure(text_settings_bad_map_width, line, text);
    case settings_bad_tile_base: return report_failure(text_settings_bad_tile_base, line, text);
    case settings_bad_row_colours: return report_failure(text_settings_bad_row_colours, line, text);
    case settings_bad_base_colour: return report_failure(text_settings_bad_base_colour, line, text);
    case settings_ok: break;
    }
    return report_failure(text_settings_not_a_setting, line, text);
}

// Needs the list ascending by address. The pointer goes into the list itself, so it holds only
// until an entry is added or removed.
const graphic_settings* find_graphic_settings(const graphic_settings_list& list, uint32_t address)
{
    auto at = std::lower_bound(list.begin(), list.end(), address,
                               [](const graphic_settings& s, uint32_t a) { return s.address < a; });
    // lower_bound gives the first entry not below address, which may be a higher one or the end,
    // so both are ruled out before the entry is used.
    return at != list.end() && at->address == address ? &*at : nullptr;
}

// The found place serves both cases: with entries 100 and 300, settings for 200 go in before 300,
// while settings for 300 overwrite that entry. Inserting there keeps the list sorted without
// another sort.
void put_graphic_settings(graphic_settings_list& list, const graphic_settings& settings)
{
    auto at = std::lower_bound(list.begin(), list.end(), settings.address,
                               [](const graphic_settings& s, uint32_t a) { return s.address < a; });
    if (at != list.end() && at->address == settings.address)
        *at = settings;
    else
        list.insert(at, settings);
}

bool drop_graphic_settings(graphic_settings_list& list, uint32_t address)
{
    auto at = std::lower_bound(list.begin(), list.end(), address,
                               [](const graphic_settings& s, uint32_t a) { return s.address < a; });
    if (at == list.end() || at->address != address)
        return false;
    list.erase(at);
    return true;
}

// Tells beforehand whether a path survives printing and reading: the reader trims blanks at the
// ends, cuts at line feeds and refuses text that is not UTF-8. read_map applies the same rule to
// its file and layout paths.
bool storable_palette_path(const std::string& path)
{
    if (path.empty() || is_blank(path.front()) || is_blank(path.back()) || !is_utf8(path))
        return false;
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

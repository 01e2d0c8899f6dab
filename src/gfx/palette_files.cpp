// The palette files of editors and converters, told apart by their content.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include <nlohmann/json.hpp>

#include "gfx/palette_sources.h"
#include "gfx/savestates.h"

namespace {

constexpr size_t most_colours = 256;

// Resets the whole fault first, so nothing of an earlier failure stays in it. What a, b and c mean
// depends on the status.
palette_source_status fail(palette_fault& fault, palette_source_status status, uint64_t a = 0, uint64_t b = 0,
                           uint64_t c = 0)
{
    fault = palette_fault{};
    fault.status = status;
    fault.a = a;
    fault.b = b;
    fault.c = c;
    return status;
}

palette_source_status fail_found(palette_fault& fault, palette_source_status status, std::string found,
                                 uint64_t a = 0, uint64_t b = 0, uint64_t c = 0)
{
    // fail clears found along with the rest, so the text is set after it.
    fail(fault, status, a, b, c);
    fault.found = std::move(found);
    return status;
}

// The length comes from strlen, so a magic that contains a zero byte cannot be tested here;
// read_palette_source compares such bytes with memcmp itself.
bool starts_with(const uint8_t* data, size_t size, const char* magic)
{
    size_t length = std::strlen(magic);
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters. The
// caller makes sure the bytes are there.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t le32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a high byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Lower case and without the dot: "Dark.ACT" gives "act". A dot that belongs to a folder does not
// count, so "set.v2/colours" gives "".
std::string extension_of(const std::string& name)
{
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.find_last_of('.');
    // Both separators are looked for on every platform, as the name may come with either.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = name.substr(dot + 1);
    for (char& ch : ext)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext;
}

// Adds one 8-bit colour, counting it when the SNES cannot show it.
void add_rgb(palette_colours& out, uint8_t red, uint8_t green, uint8_t blue)
{
    // A fresh flag for each colour, because snes_word_from_rgb overwrites it.
    bool rounded = false;
    out.words.push_back(snes_word_from_rgb(red, green, blue, rounded));
    if (rounded)
        ++out.rounded;
}

// ---- raw bytes ----

palette_source_status read_snes_words(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    // Reads little-endian words of 5 bits a channel. Words with bit 15 set are tolerated up to a
    // quarter of all: of 16 words, 4 pass with the bit cleared and counted in masked, 5 are
    // refused.
    if (size % 2 != 0)
        return fail(fault, source_odd_length, size);
    size_t count = size / 2;
    size_t high = 0;
    for (size_t i = 0; i < count; ++i)
        if (data[2 * i + 1] & 0x80)
            ++high;
    // A real CGRAM image never has bit 15: many such words are no SNES colours.
    if (high * 4 > count)
        return fail(fault, source_not_snes_colours, high, count);
    out.kind = source_snes_colours;
    out.words.resize(count);
    for (size_t i = 0; i < count; ++i)
        out.words[i] = static_cast<uint16_t>(le16(data + 2 * i) & 0x7FFF);
    out.masked = high;
    return palette_source_ok;
}

// Serves both 8-bit and 6-bit triples; kind selects the range check and is also what out reports.
// A failure may leave some colours in out, which does not reach the user because
// read_palette_source hands in a local one.
palette_source_status read_rgb_triples(const uint8_t* data, size_t size, palette_source_kind kind,
                                       palette_colours& out, palette_fault& fault)
{
    if (size % 3 != 0)
        return fail(fault, source_not_rgb_length, size);
    size_t count = size / 3;
    if (count > most_colours)
        return fail(fault, source_too_many_colours, count);
    out.kind = kind;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* c = data + 3 * i;
        if (kind == source_raw_rgb6) {
            for (size_t k = 0; k < 3; ++k)
                if (c[k] > 63)
                    return fail(fault, source_six_bit_over_63, 3 * i + k, c[k]);
            // Repeats the top bits below so that the ends of the range meet: 63 becomes 252 | 3 =
            // 255, 32 becomes 128 | 2 = 130, and 0 stays 0. A bare shift would leave white at 252.
            auto widen = [](uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
            add_rgb(out, widen(c[0]), widen(c[1]), widen(c[2]));
        } else {
            add_rgb(out, c[0], c[1], c[2]);
        }
    }
    return palette_source_ok;
}

// Data of zeros alone does not count: black is the same in 6 and 8 bits, so there is nothing to
// ask the user about.
bool all_six_bit(const uint8_t* data, size_t size)
{
    return std::all_of(data, data + size, [](uint8_t v) { return v <= 63; }) &&
           std::any_of(data, data + size, [](uint8_t v) { return v != 0; });
}

// The last resort for data without a signature. A reading chosen by the caller is followed as it
// is, though the reader may still refuse the data; otherwise length, then extension, then bit 15
// decide, and what is still open is returned as ambiguous rather than guessed.
palette_source_status read_raw(const uint8_t* data, size_t size, const std::string& name, palette_raw_reading reading,
                               palette_colours& out, palette_fault& fault)
{
    if (size == 0)
        return fail(fault, source_empty);
    switch (reading) {
    case raw_as_snes:
        return read_snes_words(data, size, out, fault);
    case raw_as_rgb:
        return read_rgb_triples(data, size, source_raw_rgb, out, fault);
    case raw_as_rgb6:
        return read_rgb_triples(data, size, source_raw_rgb6, out, fault);
    case raw_by_content:
        break;
    }
    // 768 bytes are RGB: 384 SNES colours would be more than CGRAM holds.
    // Bytes all at most 63 may be 6-bit VGA channels, unless the name says
    // Adobe's table, which is 8-bit by definition (a dark palette written so).
    if (size == 768) {
        // Taking 6-bit data for 8-bit would give a palette about four times too dark without any
        // error, so the caller has to choose with raw_as_rgb or raw_as_rgb6.
        if (extension_of(name) != "act" && all_six_bit(data, size))
            return fail(fault, source_six_bit_ambiguous, size);
        return read_rgb_triples(data, size, source_raw_rgb, out, fault);
    }
    bool whole_rgb = size % 3 == 0 && size / 3 <= most_colours;
    // An odd length rules out two-byte words, which leaves triples: 9 bytes are 3 RGB colours, 7
    // bytes fit neither.
    if (size % 2 != 0) {
        if (size % 3 == 0)
            return read_rgb_triples(data, size, source_raw_rgb, out, fault);
        return fail(fault, source_odd_length, size);
    }
    // Even but not whole triples, so only words fit: 32 bytes are 16 words, and 32 is no multiple
    // of 3.
    if (!whole_rgb)
        return read_snes_words(data, size, out, fault);
    // Both readings fit: the extension, then bit 15 (never set in CGRAM), decide.
    std::string ext = extension_of(name);
    // From here the size is a multiple of 6 below 768: 96 bytes could be 32 RGB colours or 48
    // words.
    if (ext == "act" || ext == "rgb")
        return read_rgb_triples(data, size, source_raw_rgb, out, fault);
    if (ext == "cgr" || ext == "bin" || ext == "cgram")
        return read_snes_words(data, size, out, fault);
    // Looks at the high byte of each would-be word. One set bit is enough here, stricter than the
    // quarter read_snes_words allows, because RGB is a full alternative reading.
    for (size_t i = 1; i < size; i += 2)
        if (data[i] & 0x80)
            return read_rgb_triples(data, size, source_raw_rgb, out, fault);
    // Both colour counts go into the fault, so the message can put the choice to the user.
    return fail(fault, source_ambiguous_size, size, size / 3, size / 2);
}

// ---- Adobe colour table with a count ----

palette_source_status read_act_counted(const uint8_t* data, palette_colours& out, palette_fault& fault)
{
    // 768 bytes of colours come first, then two big-endian fields. The caller has checked for
    // exactly 772 bytes, so both lie inside the data.
    size_t count = be16(data + 768);
    uint16_t transparent = be16(data + 770);
    // Some writers keep the count modulo 256, so 0 stands for a full table.
    if (count == 0)
        count = 256;
    if (count > most_colours)
        return fail(fault, source_too_many_colours, count);
    // The transparent index is used only as a check that this really is such a table; it is not
    // kept. 0xFFFF passes as "none".
    if (transparent >= 256 && transparent != 0xFFFF)
        return fail(fault, source_act_bad_transparent, transparent);
    out.kind = source_act;
    for (size_t i = 0; i < count; ++i)
        add_rgb(out, data[3 * i], data[3 * i + 1], data[3 * i + 2]);
    return palette_source_ok;
}

// ---- Microsoft RIFF palette ----

palette_source_status read_riff(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    // Starts past "RIFF", the file length and "PAL ", which the caller has checked. The file
    // length field is not looked at, only the real size.
    size_t at = 12;
    bool yuv = false;
    // A chunk header takes 8 bytes. Keeping at + 8 within size also keeps the subtraction for
    // there from wrapping below zero.
    while (at + 8 <= size) {
        std::string id(reinterpret_cast<const char*>(data + at), 4);
        size_t length = le32(data + at + 4);
        size_t payload = at + 8;
        size_t there = size - payload;
        if (id == "data") {
            // XnView writes a chunk 4 bytes longer than the file: only the
            // entries read must lie inside it.
            size_t room = std::min(length, there);
            if (room < 4)
                return fail_found(fault, source_block_past_end, "data", at, length, size);
            uint16_t version = le16(data + payload);
            size_t count = le16(data + payload + 2);
            if (count == 0)
                return fail(fault, source_no_colours);
            if (count > most_colours)
                return fail(fault, source_too_many_colours, count);
            // The 4 bytes of version and count come before the entries: 16 colours need 4 + 64 =
            // 68 bytes. The fault gives the count claimed and the number of entries that have
            // room.
            if (4 + 4 * count > room)
                return fail(fault, source_count_disagrees, count, (room - 4) / 4);
            out.kind = source_riff;
            out.riff_version = version;
            for (size_t i = 0; i < count; ++i) {
                const uint8_t* entry = data + payload + 4 + 4 * i;
                // Entries are 4 bytes apart; the fourth byte is no colour channel and is skipped.
                add_rgb(out, entry[0], entry[1], entry[2]);
            }
            return palette_source_ok;
        }
        // Only noted, not refused, since a "data" chunk may still follow. It makes the final error
        // say why there are no RGB colours.
        if (id == "yuvp")
            yuv = true;
        if (length > there)
            return fail_found(fault, source_block_past_end, id, at, length, size);
        // Chunks start at even offsets, so a chunk of 5 bytes is followed by one byte of padding.
        // length was checked against there just above, so the sum cannot run far past the end, and
        // the position moves forward each time.
        at = payload + length + (length & 1);
    }
    return fail(fault, yuv ? source_riff_yuv : source_riff_no_data);
}

// ---- text palettes ----

struct text_line {
    std::string text;  // without its line end and trailing blanks
    size_t number = 0;  // from 1
};

// Splits at '\n' and trims '\r' with the trailing blanks, so both common line ends give the same
// text. A line end at the very end of the file adds no empty line, while empty lines in between
// are kept so that the numbers match an editor's.
std::vector<text_line> split_lines(const uint8_t* data, size_t size)
{
    std::vector<text_line> lines;
    size_t start = 0;
    size_t number = 1;
    while (start < size) {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + start, '\n', size - start));
        size_t stop = end ? static_cast<size_t>(end - data) : size;
        std::string text(reinterpret_cast<const char*>(data + start), stop - start);
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        lines.push_back(text_line{std::move(text), number++});
        start = stop + 1;
    }
    return lines;
}

bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

// Reads up to three whole numbers at the start of text (blanks before each);
// returns how many, their values capped so that a long number stays over 255;
// rest is where the text after them starts.
size_t leading_numbers(const std::string& text, uint64_t values[3], size_t& rest)
{
    size_t at = 0, count = 0;
    while (count < 3) {
        size_t start = at;
        while (at < text.size() && is_blank(text[at]))
            ++at;
        if (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) ||
            (count > 0 && at == start)) {
            // Goes back before the blanks, so rest points at the blank in front of a name: for "0
            // 128 255 Sky" it is 9, which read_colour_line needs to tell a name from digits with
            // text stuck to them.
            at = start;
            break;
        }
        uint64_t value = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            // The cap is applied at each digit, so the product stays small and cannot overflow
            // however long the number is.
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[at] - '0'), 1000000);
            ++at;
        }
        values[count++] = value;
    }
    rest = at;
    return count;
}

// A colour line: three numbers 0-255; after them, nothing (JASC) or a blank
// and a name (GIMP).
palette_source_status read_colour_line(const text_line& line, bool name_allowed, palette_colours& out,
                                       palette_fault& fault)
{
    uint64_t values[3] = {};
    size_t rest = 0;
    size_t count = leading_numbers(line.text, values, rest);
    bool tail_ok = rest == line.text.size() || (name_allowed && is_blank(line.text[rest]));
    // A malformed line is reported by its number before the values are looked at, since with fewer
    // than three numbers the rest of values is only zeros.
    if (count < 3 || !tail_ok)
        return fail(fault, source_text_bad_line, line.number);
    for (uint64_t value : values)
        if (value > 255)
            return fail(fault, source_text_value_over_255, line.number, value);
    add_rgb(out, static_cast<uint8_t>(values[0]), static_cast<uint8_t>(values[1]), static_cast<uint8_t>(values[2]));
    return palette_source_ok;
}

palette_source_status read_jasc(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    std::vector<text_line> lines = split_lines(data, size);
    if (lines.size() < 2 || lines[1].text != "0100")
        return fail_found(fault, source_text_bad_version, lines.size() < 2 ? "" : lines[1].text);
    uint64_t values[3] = {};
    size_t rest = 0;
    // The third line must be one number and nothing else; the size test comes first so that
    // lines[2] exists.
    if (lines.size() < 3 || leading_numbers(lines[2].text, values, rest) != 1 || rest != lines[2].text.size() ||
        values[0] == 0)
        return fail_found(fault, source_text_bad_count, lines.size() < 3 ? "" : lines[2].text);
    uint64_t count = values[0];
    if (count > most_colours)
        return fail(fault, source_too_many_colours, count);
    // Cannot wrap: the test above has made sure of at least 3 lines.
    size_t there = lines.size() - 3;
    if (there < count)
        return fail(fault, source_count_disagrees, count, there);
    out.kind = source_jasc;
    for (size_t i = 0; i < count; ++i)
        if (read_colour_line(lines[3 + i], false, out, fault) != palette_source_ok)
            return fault.status;
    return palette_source_ok;
}

// "Name: ...", "Columns: N" and other "word:" lines of the header.
bool header_line(const std::string& text)
{
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    // Only letters may stand before the colon, so a colour line whose name contains one, such as
    // "10 20 30 a: b", is not taken for a header.
    return std::all_of(text.begin(), text.begin() + static_cast<long>(colon),
                       [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; });
}

palette_source_status read_gimp(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    std::vector<text_line> lines = split_lines(data, size);
    out.kind = source_gimp;
    bool in_header = true;
    // Starts after the signature line. Blank lines and '#' comments are skipped anywhere, while
    // "word:" lines are accepted only until the first colour; after that such a line is an error.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& text = lines[i].text;
        size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#')
            continue;
        if (in_header && header_line(text))
            continue;
        in_header = false;
        // Asked before reading a further colour, so exactly 256 pass and a 257th is refused.
        if (out.words.size() == most_colours)
            return fail(fault, source_too_many_colours, most_colours + 1);
        if (read_colour_line(lines[i], true, out, fault) != palette_source_ok)
            return fault.status;
    }
    if (out.words.empty())
        return fail(fault, source_no_colours);
    return palette_source_ok;
}

// ---- Tile Layer Pro ----

palette_source_status read_tile_layer(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    // The caller guarantees at least 4 bytes: "TPL" and this type. Type 0 holds RGB triples and
    // type 2 SNES words.
    uint8_t type = data[3];
    if (type == 1)
        return fail(fault, source_tpl_nes);
    if (type != 0 && type != 2)
        return fail(fault, source_tpl_unknown_type, type);
    size_t bytes = size - 4;
    size_t each = type == 0 ? 3 : 2;
    // Checked here so that the fault speaks of this format; the shared readers would report a raw
    // file's odd length instead.
    if (bytes % each != 0)
        return fail(fault, source_tpl_remainder, bytes);
    if (bytes == 0)
        return fail(fault, source_no_colours);
    if (bytes / each > most_colours)
        return fail(fault, source_too_many_colours, bytes / each);
    palette_source_status status = type == 0 ? read_rgb_triples(data + 4, bytes, source_raw_rgb, out, fault)
                                             : read_snes_words(data + 4, bytes, out, fault);
    // Set after the call, because the shared readers write their own kind.
    out.kind = source_tile_layer;
    return status;
}

// ---- SuperFamiconv's JSON ----

using json = nlohmann::json;

// Refuses control characters other than tab and the line ends, 0x09 to 0x0D. Bytes from 0x80 up
// pass, so UTF-8 text counts as text.
bool is_text(const uint8_t* data, size_t size)
{
    return std::none_of(data, data + size, [](uint8_t v) { return v < 0x09 || (v > 0x0D && v < 0x20); });
}

int hex_digit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Subpalettes keep their places: each is padded to the longest one's power of two.
size_t subpalette_stride(const json& list)
{
    size_t longest = 0;
    for (const json& sub : list)
        longest = std::max(longest, sub.size());
    if (longest == 0)
        return 0;
    // The next power of two: a longest list of 5 gives 8, one of 16 stays 16. All-empty lists give
    // 0 and end as source_no_colours.
    size_t stride = 1;
    while (stride < longest)
        stride *= 2;
    return stride;
}

bool list_of_lists(const json& value)
{
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const json& s) { return s.is_array(); });
}

palette_source_status read_json_value(const json& root, palette_colours& out, palette_fault& fault)
{
    if (!root.is_object())
        return fail(fault, source_json_no_palettes);
    // The native values are preferred when both keys are there: they are already 5-bit channels,
    // so no colour has to be rounded.
    bool native = root.contains("palettes_native_rgb");
    if (!native && !root.contains("palettes"))
        return fail(fault, source_json_no_palettes);
    const char* key = native ? "palettes_native_rgb" : "palettes";
    // root is const, and operator[] on a const object needs the key to exist; the contains tests
    // above make sure of it.
    const json& list = root[key];
    if (!list_of_lists(list))
        return fail_found(fault, source_json_bad_shape, key);
    size_t stride = subpalette_stride(list);
    // Counts the padding too, since that is what out will hold: 20 lists with a longest one of 9
    // make 20 * 16 = 320 and are refused.
    if (list.size() * stride > most_colours)
        return fail(fault, source_too_many_colours, list.size() * stride);
    out.kind = source_json;
    for (const json& sub : list) {
        size_t first = out.words.size();
        for (const json& colour : sub) {
            if (native) {
                if (!colour.is_array() || colour.size() != 3)
                    return fail_found(fault, source_json_bad_shape, key);
                uint16_t word = 0;
                for (size_t k = 0; k < 3; ++k) {
                    if (!colour[k].is_number_integer())
                        return fail_found(fault, source_json_bad_shape, key);
                    long long value = colour[k].get<long long>();
                    if (value < 0 || value > 31)
                        return fail(fault, source_json_native_range, static_cast<uint64_t>(value < 0 ? -value : value));
                    // Red goes to the lowest 5 bits, then green, then blue: [31, 0, 1] gives 31 +
                    // 1024 = 0x041F.
                    word = static_cast<uint16_t>(word | (value << (5 * k)));
                }
                out.words.push_back(word);
                continue;
            }
            if (!colour.is_string())
                return fail_found(fault, source_json_bad_shape, key);
            std::string text;
            for (char ch : colour.get<std::string>())
                if (ch != '#' && ch != '"')
                    text += ch;
            // Eight digits are accepted too, but channel reads only the first six, so "#ff800040"
            // is the same colour as "#ff8000".
            bool hex = (text.size() == 6 || text.size() == 8) &&
                       std::all_of(text.begin(), text.end(), [](char ch) { return hex_digit(ch) >= 0; });
            if (!hex)
                return fail_found(fault, source_json_bad_colour, colour.get<std::string>());
            auto channel = [&](size_t k) {
                return static_cast<uint8_t>(hex_digit(text[2 * k]) * 16 + hex_digit(text[2 * k + 1]));
            };
            add_rgb(out, channel(0), channel(1), channel(2));
        }
        // Pads with black up to the stride, so subpalette n starts at word n * stride even when an
        // earlier one is short.
        out.words.resize(first + stride, 0);
    }
    if (out.words.empty())
        return fail(fault, source_no_colours);
    return palette_source_ok;
}

// Raw SNES colours may start with '{' (a low byte of 0x7B) and be all
// printable: as SuperFamiconv does, text that is no JSON is raw colours,
// unless the name says JSON, where its damage is named; a name of raw
// colours says they are.
bool json_reading(const uint8_t* data, size_t size, const std::string& name)
{
    std::string ext = extension_of(name);
    if (ext == "json")
        return true;
    if (ext == "cgr" || ext == "bin" || ext == "cgram")
        return false;
    // The size test comes first, so that accept does not parse a huge file just to find out what
    // it is.
    return size <= largest_json_palette && json::accept(data, data + size);
}

palette_source_status read_json(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    if (size > largest_json_palette)
        return fail(fault, source_json_too_large, size);
    // parse_error is derived from json::exception, so it has to be caught first or the position of
    // the damage would be lost.
    try {
        json root = json::parse(data, data + size);
        return read_json_value(root, out, fault);
    } catch (const json::parse_error& error) {
        return fail(fault, source_json_damaged, error.byte);
    } catch (const json::exception&) {
        return fail(fault, source_json_no_palettes);
    }
}

}  // namespace

uint16_t snes_word_from_rgb(uint8_t red, uint8_t green, uint8_t blue, bool& rounded)
{
    // A channel is exact when its low 3 bits repeat its top 3, as when 5 bits are widened to 8:
    // 132 is 128 | 4 and exact, while 128 would have to be 132 and counts as rounded.
    auto exact = [](uint8_t c) { return c == static_cast<uint8_t>(((c >> 3) << 3) | (c >> 5)); };
    rounded = !exact(red) || !exact(green) || !exact(blue);
    // The low 3 bits are cut off, not rounded to nearest: 135 gives 16, the same as 128.
    return static_cast<uint16_t>((red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10));
}

// Signatures are tried from the most telling to the least, and data without one falls through to
// read_raw. reading matters only there: a file with a signature is read as its own format whatever
// the caller chose. Each reader fills the local result, so a failure halfway leaves out as it was.
palette_source_status read_palette_source(const uint8_t* data, size_t size, const std::string& name,
                                          palette_raw_reading reading, palette_colours& out, palette_fault& fault)
{
    palette_colours read;
    palette_source_status status = palette_source_ok;
    // Leading blanks are skipped only for the '{' of JSON; the other signatures must stand at the
    // first byte.
    size_t first = 0;
    while (first < size && std::isspace(data[first]))
        ++first;
    // The 772-byte test looks at nothing but the size, so it has to come after the signatures. The
    // four bytes compared with memcmp count only together with the extension "tpl", as raw colours
    // could begin the same way.
    if (starts_as_savestate(data, size))
        status = read_savestate(data, size, read, fault);
    else if (size >= 12 && starts_with(data, size, "RIFF") && std::memcmp(data + 8, "PAL ", 4) == 0)
        status = read_riff(data, size, read, fault);
    else if (starts_with(data, size, "JASC-PAL\r") || starts_with(data, size, "JASC-PAL\n"))
        status = read_jasc(data, size, read, fault);
    else if (starts_with(data, size, "GIMP Palette") &&
             (size == 12 || data[12] == '\r' || data[12] == '\n' || is_blank(static_cast<char>(data[12]))))
        status = read_gimp(data, size, read, fault);
    else if (size >= 4 && starts_with(data, size, "TPL"))
        status = read_tile_layer(data, size, read, fault);
    else if (size >= 4 && std::memcmp(data, "\x00\x20\xAF\x30", 4) == 0 && extension_of(name) == "tpl")
        status = fail(fault, source_gamecube_texture);
    else if (first < size && data[first] == '{' && is_text(data, size) && json_reading(data, size, name))
        status = read_json(data, size, read, fault);
    else if (size == 772)
        status = read_act_counted(data, read, fault);
    else
        status = read_raw(data, size, name, reading, read, fault);
    if (status != palette_source_ok)
        return status;
    out = std::move(read);
    return palette_source_ok;
}

/*
 * Converts screens of tiles between packed 16-bit map entries, hand-written text and the
 * tile_arrangement grid that stands between them. Both readers fill a local grid and move it into
 * the caller's only at the end, so a failed read leaves that grid as it was. Text is checked as
 * UTF-8, cut into lines and words, turned into cells word by word, then padded to the longest row.
 * The writers walk the same row-major cells, but the binary one stops at the entry count while the
 * text one covers the full width and height.
 */
#include "gfx/tilemap.h"

#include <algorithm>

// Every 16-bit value decodes, so there is no failure to report, and present keeps its default of
// true. For example 0x4C05 gives tile 5, row 3 and a horizontal flip.
map_cell cell_of_entry(uint16_t entry)
{
    map_cell cell;
    cell.tile = static_cast<uint16_t>(entry & 0x3FFu);
    cell.palette_row = static_cast<uint8_t>((entry >> 10) & 7u);
    cell.priority = (entry >> 13) & 1u;
    cell.h_flip = (entry >> 14) & 1u;
    cell.v_flip = (entry >> 15) & 1u;
    return cell;
}

uint16_t entry_of_cell(const map_cell& cell)
{
    // The masks keep an oversized field out of its neighbours: tile 1025 is written as tile 1 and
    // leaves the row bits alone. The present flag has no bit in an entry and is not looked at.
    unsigned entry = (cell.tile & 0x3FFu) | (static_cast<unsigned>(cell.palette_row & 7u) << 10) |
                     (cell.priority ? 1u << 13 : 0u) | (cell.h_flip ? 1u << 14 : 0u) | (cell.v_flip ? 1u << 15 : 0u);
    return static_cast<uint16_t>(entry);
}

tilemap_status read_tilemap(const uint8_t* data, size_t size, uint32_t width, tile_arrangement& out)
{
    // Width is tested first because the row count below divides by it.
    if (width == 0 || width > largest_map_width)
        return tilemap_bad_width;
    if (size % 2 != 0)
        return tilemap_odd_length;
    if (size == 0)
        return tilemap_empty;
    size_t entries = size / 2;
    tile_arrangement read;
    read.width = width;
    // Rounds up so that a short last row still counts. With 35 entries at width 32, (35 + 31) / 32
    // gives 2 rows, or 64 cells, of which the last 29 are padding.
    read.height = static_cast<uint32_t>((entries + width - 1) / width);
    read.entries = entries;
    read.cells.resize(static_cast<size_t>(read.width) * read.height);
    for (size_t i = 0; i < entries; ++i)
        read.cells[i] = cell_of_entry(static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    // Cells are present by default after the resize, so the padding has to be marked absent here.
    for (size_t i = entries; i < read.cells.size(); ++i)
        read.cells[i].present = false;
    out = std::move(read);
    return tilemap_ok;
}

std::vector<uint8_t> tilemap_bytes(const tile_arrangement& arrangement)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(arrangement.entries * 2);
    // The entry count alone decides where the output ends; the second bound keeps the loop inside
    // cells if the count is larger than the grid.
    for (size_t i = 0; i < arrangement.entries && i < arrangement.cells.size(); ++i) {
        uint16_t entry = entry_of_cell(arrangement.cells[i]);
        bytes.push_back(static_cast<uint8_t>(entry & 0xFF));
        bytes.push_back(static_cast<uint8_t>(entry >> 8));
    }
    return bytes;
}

// ---- the arrangement text ----

namespace {

// Takes each lead byte, works out how many bytes must follow, and checks that those begin with the
// bits 10. A zero byte is refused too, although UTF-8 allows it, since it points to a binary file.
bool valid_utf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned c = static_cast<unsigned char>(text[i]);
        // The count comes from the lead byte's top bits: 0xE2 >> 4 is 14, so two bytes follow. The
        // 9 marks a byte that cannot begin a character.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        if (extra == 9 || (c < 0x80 && c == 0) || text.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        i += extra + 1;
    }
    return true;
}

// Letters are valued whatever the base and then refused by the last test, so "a" is 10 in
// hexadecimal and no digit in decimal. The flag letters h, v and p are digits in neither base,
// which lets them follow a number directly.
int digit_value(char c, unsigned base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// Reads a number at word[pos...]; stops at the first character that is no
// digit of its base. Returns false when there is no digit; value saturates
// past 0xFFFFFF, which every limit below is under.
bool read_number(const std::string& word, size_t& pos, uint32_t& value)
{
    unsigned base = 10;
    // pos may equal the word's length, as after the colon of "5:", but must not pass it, or
    // compare throws.
    if (word.compare(pos, 2, "0x") == 0 || word.compare(pos, 2, "0X") == 0) {
        base = 16;
        pos += 2;
    } else if (pos < word.size() && word[pos] == '$') {
        base = 16;
        pos += 1;
    }
    size_t start = pos;
    value = 0;
    while (pos < word.size()) {
        int digit = digit_value(word[pos], base);
        if (digit < 0)
            break;
        // Clamping at every digit keeps the next multiplication within 32 bits. Without it
        // 4294967297 would wrap round to 1 and pass as a valid tile.
        value = std::min<uint32_t>(value * base + static_cast<uint32_t>(digit), 0x1000000u);
        ++pos;
    }
    return pos > start;
}

// One word into cell. Returns arrangement_text_ok or the word's fault.
arrangement_text_status read_word(const std::string& word, map_cell& cell)
{
    cell = map_cell();
    if (word == "-") {
        cell.present = false;
        return arrangement_text_ok;
    }
    size_t pos = 0;
    uint32_t tile = 0;
    if (!read_number(word, pos, tile))
        return arrangement_text_unknown_word;
    uint32_t row = 0;
    bool row_given = false;
    if (pos < word.size() && word[pos] == ':') {
        ++pos;
        if (!read_number(word, pos, row))
            return arrangement_text_unknown_word;
        row_given = true;
    }
    // The letters may come in any order; a flag that is already set means a repeated letter, which
    // makes the word unknown.
    while (pos < word.size()) {
        bool* flag = nullptr;
        switch (word[pos]) {
        case 'h': flag = &cell.h_flip; break;
        case 'v': flag = &cell.v_flip; break;
        case 'p': flag = &cell.priority; break;
        default: return arrangement_text_unknown_word;
        }
        if (*flag)
            return arrangement_text_unknown_word;
        *flag = true;
        ++pos;
    }
    // The limits are tested once the whole word has parsed, so "2000x" is an unknown word and not
    // a tile too large. They must come before the narrowing casts below.
    if (tile >= tile_number_limit)
        return arrangement_text_tile_too_large;
    if (row_given && row >= static_cast<uint32_t>(palette_rows))
        return arrangement_text_row_too_large;
    cell.tile = static_cast<uint16_t>(tile);
    cell.palette_row = static_cast<uint8_t>(row);
    return arrangement_text_ok;
}

arrangement_text_status fail_word(arrangement_text_problem& problem, arrangement_text_status status, size_t line,
                                  size_t word, const std::string& text)
{
    problem.status = status;
    problem.line = line;
    problem.word = word;
    problem.text = text.substr(0, 40);
    return status;
}

}  // namespace

arrangement_text_status read_arrangement_text(const std::string& text, tile_arrangement& out,
                                              arrangement_text_problem& problem)
{
    problem = arrangement_text_problem();
    if (!valid_utf8(text))
        return problem.status = arrangement_text_not_utf8;
    std::vector<std::vector<map_cell>> rows;
    size_t line_number = 0;
    // Editors on Windows may begin the text with a byte order mark.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // For a last line without a line feed this lands one past the end of the text, which also
        // ends the loop.
        start = end + 1;
        ++line_number;
        size_t comment = line.find('#');
        // The cut may fall inside a word: "12#x" leaves "12".
        if (comment != std::string::npos)
            line.erase(comment);
        std::vector<map_cell> row;
        size_t pos = 0;
        while (pos < line.size()) {
            // Counting the carriage return as a blank is what makes CR LF line ends work.
            auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
            while (pos < line.size() && blank(line[pos]))
                ++pos;
            size_t word_start = pos;
            while (pos < line.size() && !blank(line[pos]))
                ++pos;
            // Only blanks were left on the line, so there is no word to read.
            if (pos == word_start)
                break;
            std::string word = line.substr(word_start, pos - word_start);
            // Tested before the word is parsed, so the 257th word is reported as too wide whatever
            // it holds.
            if (row.size() == largest_map_width)
                return fail_word(problem, arrangement_text_too_wide, line_number, row.size() + 1, word);
            map_cell cell;
            arrangement_text_status read = read_word(word, cell);
            if (read != arrangement_text_ok)
                return fail_word(problem, read, line_number, row.size() + 1, word);
            row.push_back(cell);
        }
        // A line without words adds no row, yet it was counted above, so reported line numbers
        // match the text as the user sees it.
        if (!row.empty())
            rows.push_back(std::move(row));
    }
    size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.size());
    // Empty rows are not stored, so a width of 0 means that there were no rows.
    if (width == 0)
        return problem.status = arrangement_text_empty;
    tile_arrangement read;
    read.width = static_cast<uint32_t>(width);
    read.height = static_cast<uint32_t>(rows.size());
    read.cells.resize(width * rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < width; ++c) {
            map_cell& cell = read.cells[r * width + c];
            if (c < rows[r].size())
                cell = rows[r][c];
            else
                cell.present = false;
        }
    // Here "-" cells and padding count as entries, so tilemap_bytes writes a word for each of
    // them.
    read.entries = read.cells.size();
    out = std::move(read);
    return arrangement_text_ok;
}

// Needs cells to hold width * height items. Absent cells are written as "-" even at a row's end,
// because a line left blank would be skipped on reading and the row lost. Tile 26 in row 3 with
// both flips becomes "26:3hv".
std::string arrangement_text(const tile_arrangement& arrangement)
{
    std::string text;
    for (uint32_t r = 0; r < arrangement.height; ++r) {
        for (uint32_t c = 0; c < arrangement.width; ++c) {
            const map_cell& cell = arrangement.cells[static_cast<size_t>(r) * arrangement.width + c];
            if (c)
                text += ' ';
            if (!cell.present) {
                text += '-';
                continue;
            }
            text += std::to_string(cell.tile);
            // Row 0 is left out, since the reader assumes it when no row is given.
            if (cell.palette_row)
                text += ':' + std::to_string(cell.palette_row);
            if (cell.h_flip)
                text += 'h';
            if (cell.v_flip)
                text += 'v';
            if (cell.priority)
                text += 'p';
        }
        text += '\n';
    }
    return text;
}

#include "project/project_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <exception>
#include <new>

#include <rapidxml_print.hpp>

#include "base/files.h"
#include "base/messages.h"
#include "project/project_texts.h"
#include "project/text_encoding.h"

namespace {

// The two settings' texts (the dialog's edit fields and data.xml) and numbers are one fact.
constexpr uint32_t hex_value(const char* text, uint32_t value = 0)
{
    return *text == '\0' ? value
                         : hex_value(text + 1, value * 16 + static_cast<uint32_t>(
                                                                *text <= '9' ? *text - '0'
                                                                : *text <= 'F' ? *text - 'A' + 10
                                                                               : *text - 'a' + 10));
}
static_assert(hex_value(text_default_position) == default_compressed_data_position);
static_assert(hex_value(text_default_max_size) == default_max_compressed_size);

using xml_node = rapidxml::xml_node<>;
using xml_attribute = rapidxml::xml_attribute<>;

void add_attribute(rapidxml::xml_document<>& doc, xml_node* node, const char* name, const char* value)
{
    node->append_attribute(doc.allocate_attribute(name, value));
}

// ---- reading the text ----

// Largest data.xml read: many times what 356 entries take, hand edits included.
constexpr uint64_t largest_project_file = 64u << 20;

// Reads the whole file in binary (only a regular file, never blocking on it)
// and drops the CR of every CR LF pair, which is what a text-mode read gives
// on Windows, so both platforms parse the same text. The text ends with one
// zero byte. Returns a file_status.
file_status read_project_text(const char* file_name, std::vector<char>& text)
{
    std::vector<uint8_t> bytes;
    file_status read = read_regular_file(file_name, largest_project_file, bytes);
    if (read != file_ok)
        return read;
    text.assign(bytes.size() + 1, '\0');
    size_t out = 0;
    for (size_t in = 0; in < bytes.size(); ++in) {
        if (bytes[in] == '\r' && in + 1 < bytes.size() && bytes[in + 1] == '\n')
            continue;
        text[out++] = static_cast<char>(bytes[in]);
    }
    text.resize(out);
    text.push_back('\0');
    return file_ok;
}

// The parser's own character classes.
using parser_tables = rapidxml::internal::lookup_tables<0>;

bool is_whitespace(char c) { return parser_tables::lookup_whitespace[static_cast<unsigned char>(c)] != 0; }
bool is_node_name(char c) { return parser_tables::lookup_node_name[static_cast<unsigned char>(c)] != 0; }
bool is_attribute_name(char c)
{
    return parser_tables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0;
}

void skip_whitespace(const char*& p)
{
    while (is_whitespace(*p))
        ++p;
}

// Moves p past the first occurrence of end; false when the text ends first.
bool skip_past(const char*& p, const char* end)
{
    for (; *p; ++p) {
        size_t k = 0;
        while (end[k] && p[k] == end[k])
            ++k;
        if (!end[k]) {
            p += k;
            return true;
        }
    }
    return false;
}

// A DOCTYPE's body from just after "<!DOCTYPE ", bracketed parts included, and
// its closing '>'. False when the text ends first.
bool skip_doctype(const char*& p)
{
    while (*p != '>') {
        if (*p == '\0')
            return false;
        if (*p == '[') {
            ++p;
            for (int brackets = 1; brackets > 0; ++p) {
                if (*p == '[')
                    ++brackets;
                else if (*p == ']')
                    --brackets;
                else if (*p == '\0')
                    return false;
            }
        } else {
            ++p;
        }
    }
    ++p;
    return true;
}

// What follows "<!" with p on the '!': a comment, CDATA, a DOCTYPE or another
// declaration, skipped whole. False when the parser would stop there.
bool skip_bang_markup(const char*& p)
{
    if (p[1] == '-' && p[2] == '-') {
        p += 3;
        return skip_past(p, "-->");
    }
    if (std::strncmp(p + 1, "[CDATA[", 7) == 0) {
        p += 8;
        return skip_past(p, "]]>");
    }
    if (std::strncmp(p + 1, "DOCTYPE", 7) == 0 && is_whitespace(p[8])) {
        p += 9;
        return skip_doctype(p);
    }
    return skip_past(p, ">");
}

enum element_opening { opens_element, empty_element, not_an_element };

// An element's start tag from its name on: the name, its attributes, and ">"
// or "/>".
element_opening skip_start_tag(const char*& p)
{
    const char* name = p;
    while (is_node_name(*p))
        ++p;
    if (p == name)
        return not_an_element;
    skip_whitespace(p);
    while (is_attribute_name(*p)) {
        while (is_attribute_name(*p))
            ++p;
        skip_whitespace(p);
        if (*p != '=')
            return not_an_element;
        ++p;
        skip_whitespace(p);
        char quote = *p;
        if (quote != '\'' && quote != '"')
            return not_an_element;
        ++p;
        while (*p && *p != quote)
            ++p;
        if (*p != quote)
            return not_an_element;
        ++p;
        skip_whitespace(p);
    }
    if (*p == '>') {
        ++p;
        return opens_element;
    }
    if (p[0] == '/' && p[1] == '>') {
        p += 2;
        return empty_element;
    }
    return not_an_element;
}

}  // namespace

// The parser descends one level of recursion per nested element, so a file of
// many thousands of nested tags would overflow the stack before any error is
// seen. This walks the text the way the parser (flags 0) does, without
// recursion. Where the text stops following the grammar the walk stops too:
// the parser throws there, before going any deeper.
bool project_nests_too_deep(const char* text, int limit, long& offset)
{
    const char* p = text;
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;
    int depth = 0;
    for (;;) {
        skip_whitespace(p);
        if (*p == '\0')
            return false;
        if (*p != '<') {
            if (depth == 0)
                return false;  // "expected <"
            while (*p && *p != '<')
                ++p;  // data: the parser stops at the same '<'
            continue;
        }
        const char* tag = p++;
        if (*p == '/' && depth > 0) {
            ++p;
            while (is_node_name(*p))
                ++p;
            skip_whitespace(p);
            if (*p != '>')
                return false;
            ++p;
            --depth;
            continue;
        }
        if (*p == '?') {
            ++p;  // the parser looks for "?>" only after the '?' of "<?"
            if (!skip_past(p, "?>"))
                return false;
            continue;
        }
        if (*p == '!') {
            if (!skip_bang_markup(p))
                return false;
            continue;
        }
        if (depth + 1 > limit) {
            offset = static_cast<long>(tag - text);
            return true;
        }
        element_opening opening = skip_start_tag(p);
        if (opening == not_an_element)
            return false;
        if (opening == opens_element)
            ++depth;
    }
}

namespace {

// Deeper than this no project file goes (it has two levels).
constexpr int deepest_nesting = 256;

// Parses text in place with flags 0. Returns 0, or 1 with the failure reported.
int parse_project(rapidxml::xml_document<>& doc, std::vector<char>& text)
{
    long deep = 0;
    if (project_nests_too_deep(text.data(), deepest_nesting, deep))
        return report_failure(text_project_too_deep, deep);
    try {
        doc.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        const char* at = e.where<char>();
        long offset = at ? static_cast<long>(at - text.data()) : -1L;
        return report_failure(text_project_malformed, e.what(), offset);
    } catch (const std::bad_alloc&) {
        return report_failure(text_no_memory);
    }
    return 0;
}

// The first top-level element named exactly "game".
xml_node* find_game(rapidxml::xml_document<>& doc)
{
    for (xml_node* node = doc.first_node("game"); node; node = node->next_sibling("game"))
        if (node->type() == rapidxml::node_element)
            return node;
    return nullptr;
}

std::string value_text(const xml_attribute* attribute)
{
    return std::string(attribute->value(), attribute->value_size());
}

// Reads and parses file_name and finds game. Returns 0 with game set, or 1:
// with read_status file_ok the failure was reported, otherwise the file could
// not be read and read_status says why (nothing reported yet).
int open_project(const char* file_name, rapidxml::xml_document<>& doc, std::vector<char>& text, xml_node*& game,
                 file_status& read_status)
{
    try {
        read_status = read_project_text(file_name, text);
    } catch (const std::bad_alloc&) {
        read_status = file_no_memory;
    }
    if (read_status != file_ok)
        return 1;
    if (parse_project(doc, text) != 0)
        return 1;
    game = find_game(doc);
    if (!game)
        return report_failure(text_project_no_game);
    return 0;
}

}  // namespace

void project_begin(project_builder& project, const char* rom_path)
{
    rapidxml::xml_document<>& doc = project.doc;
    xml_node* declaration = doc.allocate_node(rapidxml::node_declaration);
    add_attribute(doc, declaration, "version", "1.0");
    add_attribute(doc, declaration, "encoding", "utf-8");
    doc.append_node(declaration);

    project.game = doc.allocate_node(rapidxml::node_element, "game");
    add_attribute(doc, project.game, "parser_version", "1.0");
    add_attribute(doc, project.game, "path", rom_path);
    add_attribute(doc, project.game, "mapper", "HIROM");
    add_attribute(doc, project.game, "max_compressed_size", text_default_max_size);
    add_attribute(doc, project.game, "compressed_data_position", text_default_position);
    doc.append_node(project.game);
}

void project_add_file(project_builder& project, uint32_t pointer, uint32_t pos_data, uint32_t size_data)
{
    rapidxml::xml_document<>& doc = project.doc;
    char number[16];
    xml_node* file = doc.allocate_node(rapidxml::node_element, "file");
    std::snprintf(number, sizeof number, "%06x", pointer);
    add_attribute(doc, file, "pointer", doc.allocate_string(number));
    std::snprintf(number, sizeof number, "%06x", pos_data);
    add_attribute(doc, file, "pos_data", doc.allocate_string(number));
    std::snprintf(number, sizeof number, "%x", size_data);
    add_attribute(doc, file, "size_data", doc.allocate_string(number));
    project.game->append_node(file);
}

std::string project_text(const project_builder& project)
{
    std::string printed;
    rapidxml::print(std::back_inserter(printed), project.doc, 0);
    std::string text;
    text.reserve(printed.size() + printed.size() / 16);
    for (char c : printed) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

int project_write(const project_builder& project, const char* file_name)
{
    std::string text = project_text(project);
    if (write_regular_file(file_name, reinterpret_cast<const uint8_t*>(text.data()), text.size()) != file_ok)
        return report_failure(text_project_write_failed);
    return 0;
}

namespace {

// True when the number that "%x" reads from text needs more than 32 bits:
// more than eight significant digits, or a minus sign before a digit other
// than zero (the C library would take either modulo 2^32).
bool hex_number_too_large(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && std::isxdigit(static_cast<unsigned char>(text[2])))
        text += 2;
    while (*text == '0')
        ++text;
    size_t digits = 0;
    while (std::isxdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    return digits > 8 || (negative && digits > 0);
}

}  // namespace

hex_read_status read_hex(const char* text, uint32_t& value)
{
    unsigned int number = 0;
    if (std::sscanf(text, "%x", &number) != 1)
        return hex_absent;
    if (hex_number_too_large(text))
        return hex_too_large;
    value = number;
    return hex_read;
}

int read_startup_project(const char* file_name, bool& found, std::string& rom_path)
{
    found = false;
    rapidxml::xml_document<> doc;
    std::vector<char> text;
    xml_node* game = nullptr;
    file_status read_status = file_ok;
    if (open_project(file_name, doc, text, game, read_status) != 0) {
        if (read_status == file_ok)
            return 1;
        if (read_status == file_open_failed || read_status == file_not_regular)
            return 0;  // a file that cannot be opened, or no file at all, is no project
        // One that is there but cannot be used is reported, like a malformed one.
        if (read_status == file_read_failed)
            return report_failure(text_project_unreadable);
        return report_file_failure(read_status, file_name);
    }
    const xml_attribute* path = game->first_attribute("path");
    if (!path)
        return report_failure(text_project_no_attribute, "path");
    rom_path = project_path_text(value_text(path));
    found = true;
    return 0;
}

int read_insertion_project(const char* file_name, project_reading& reading)
{
    rapidxml::xml_document<> doc;
    std::vector<char> text;
    xml_node* game = nullptr;
    file_status read_status = file_ok;
    if (open_project(file_name, doc, text, game, read_status) != 0) {
        if (read_status == file_open_failed)
            return report_failure(text_project_missing);
        if (read_status == file_read_failed)
            return report_failure(text_project_unreadable);
        if (read_status != file_ok)
            return report_file_failure(read_status, file_name);
        return 1;
    }
    const xml_attribute* path = game->first_attribute("path");
    if (!path)
        return report_failure(text_project_no_attribute, "path");
    // A setting that is absent counts like an empty one: the caller's value
    // (the dialog's edit field) stays.
    // A value that does not fit 32 bits is refused, never taken modulo anything.
    uint32_t max_size = reading.max_compressed_size;
    uint32_t position = reading.compressed_data_position;
    bool max_from_file = false;
    bool position_from_file = false;
    if (const xml_attribute* attribute = game->first_attribute("max_compressed_size")) {
        hex_read_status read = read_hex(attribute->value(), max_size);
        if (read == hex_too_large)
            return report_failure(text_project_number_too_large, "max_compressed_size", attribute->value());
        max_from_file = read == hex_read;
    }
    if (const xml_attribute* attribute = game->first_attribute("compressed_data_position")) {
        hex_read_status read = read_hex(attribute->value(), position);
        if (read == hex_too_large)
            return report_failure(text_project_number_too_large, "compressed_data_position", attribute->value());
        position_from_file = read == hex_read;
    }

    std::vector<project_entry> entries;
    int number = 0;
    for (const xml_node* node = game->first_node("file"); node; node = node->next_sibling()) {
        ++number;
        const xml_attribute* pointer =
            node->type() == rapidxml::node_element ? node->first_attribute("pointer") : nullptr;
        if (!pointer)
            return report_failure(text_project_entry_without_pointer, number);
        project_entry entry;
        entry.pointer_text = value_text(pointer);
        entry.has_address = read_hex(pointer->value(), entry.address) == hex_read;
        if (const xml_attribute* pos_data = node->first_attribute("pos_data"))
            entry.has_pos_data = read_hex(pos_data->value(), entry.pos_data) == hex_read;
        if (const xml_attribute* size = node->first_attribute("size_data"))
            entry.has_size_data = read_hex(size->value(), entry.size_data) == hex_read;
        entries.push_back(std::move(entry));
    }
    // Only a complete reading changes the caller's record.
    reading.rom_path = project_path_text(value_text(path));
    reading.max_compressed_size = max_size;
    reading.compressed_data_position = position;
    reading.maximum_from_file = max_from_file;
    reading.position_from_file = position_from_file;
    reading.entries = std::move(entries);
    return 0;
}

#include "project/project_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <exception>
#include <new>

#include <rapidxml.hpp>
#include <rapidxml_print.hpp>

#include "base/files.h"
#include "base/messages.h"
#include "project/project_texts.h"
#include "project/text_encoding.h"
#include "project/xml_depth.h"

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

// Deeper than this no project file goes (it has two levels).
constexpr int deepest_nesting = 256;

// Line and column (both from 1; the column counts characters, not bytes) of
// offset in text, as an editor shows them. The text has its CR LF made LF.
void line_and_column(const std::vector<char>& text, long offset, long& line, long& column)
{
    line = 1;
    column = 1;
    for (long i = 0; i < offset && static_cast<size_t>(i) < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
}

// The parser's reason in Portuguese.
std::string parse_reason(const char* what)
{
    static const struct {
        const char* english;
        const char* portuguese;
    } reasons[] = {
        {"unexpected end of data", text_xml_end_of_data},
        {"expected attribute name", text_xml_attribute_name},
        {"expected element name", text_xml_element_name},
        {"expected PI target", text_xml_pi_target},
        {"invalid closing tag name", text_xml_closing_tag},
        {"invalid numeric character entity", text_xml_character_entity},
    };
    for (const auto& reason : reasons)
        if (std::strcmp(what, reason.english) == 0)
            return reason.portuguese;
    // "expected >", "expected ' or \"": what was expected is a symbol.
    const char expected[] = "expected ";
    if (std::strncmp(what, expected, sizeof expected - 1) == 0) {
        std::string symbols = what + sizeof expected - 1;
        size_t or_at = symbols.find(" or ");
        if (or_at != std::string::npos)
            symbols.replace(or_at, 4, " ou ");
        return text_xml_expected + symbols;
    }
    return text_xml_other;
}

// Parses text in place with flags 0. Returns 0, or 1 with the failure reported.
int parse_project(rapidxml::xml_document<>& doc, std::vector<char>& text)
{
    long deep = 0;
    long line = 0;
    long column = 0;
    if (project_nests_too_deep(text.data(), deepest_nesting, deep)) {
        line_and_column(text, deep, line, column);
        return report_failure(text_project_too_deep, line, column);
    }
    try {
        doc.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        const char* at = e.where<char>();
        long offset = at ? static_cast<long>(at - text.data()) : 0L;
        line_and_column(text, offset, line, column);
        return report_failure(text_project_malformed, line, column, parse_reason(e.what()).c_str());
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
    project.rom_path = rom_path;
    project.files.clear();
}

void project_add_file(project_builder& project, uint32_t pointer, uint32_t pos_data, uint32_t size_data)
{
    project.files.push_back({pointer, pos_data, size_data});
}

std::string project_text(const project_builder& project)
{
    // The declaration and the game element with its five attributes, then one
    // file element per graphic (pointer "%06x", pos_data "%06x", size_data "%x").
    rapidxml::xml_document<> doc;
    xml_node* declaration = doc.allocate_node(rapidxml::node_declaration);
    add_attribute(doc, declaration, "version", "1.0");
    add_attribute(doc, declaration, "encoding", "utf-8");
    doc.append_node(declaration);

    xml_node* game = doc.allocate_node(rapidxml::node_element, "game");
    add_attribute(doc, game, "parser_version", "1.0");
    add_attribute(doc, game, "path", project.rom_path.c_str());
    add_attribute(doc, game, "mapper", "HIROM");
    add_attribute(doc, game, "max_compressed_size", text_default_max_size);
    add_attribute(doc, game, "compressed_data_position", text_default_position);
    if (project.clean.recorded) {
        const clean_rom_record& clean = project.clean;
        char number[32];
        std::snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(clean.image_size));
        add_attribute(doc, game, "rom_size", doc.allocate_string(number));
        add_attribute(doc, game, "rom_copier_header", clean.copier_header ? "1" : "0");
        std::snprintf(number, sizeof number, "%08x", clean.crc32);
        add_attribute(doc, game, "rom_crc32", doc.allocate_string(number));
        add_attribute(doc, game, "rom_sha1", clean.sha1.c_str());
        add_attribute(doc, game, "clean_rom", clean.copy_name.c_str());
    }
    doc.append_node(game);

    for (const project_file_entry& entry : project.files) {
        char number[16];
        xml_node* file = doc.allocate_node(rapidxml::node_element, "file");
        std::snprintf(number, sizeof number, "%06x", entry.pointer);
        add_attribute(doc, file, "pointer", doc.allocate_string(number));
        std::snprintf(number, sizeof number, "%06x", entry.pos_data);
        add_attribute(doc, file, "pos_data", doc.allocate_string(number));
        std::snprintf(number, sizeof number, "%x", entry.size_data);
        add_attribute(doc, file, "size_data", doc.allocate_string(number));
        game->append_node(file);
    }

    std::string printed;
    rapidxml::print(std::back_inserter(printed), doc, 0);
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

bool is_hex_text(const std::string& text, size_t digits)
{
    if (text.size() != digits)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A copy's name is a file beside data.xml: no folder, no way out of it.
bool is_plain_file_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

// The clean ROM's attributes; a project without all of them (an older
// version's) or with one that is not well-formed records none.
clean_rom_record read_clean_rom(const xml_node* game)
{
    clean_rom_record clean;
    const xml_attribute* size = game->first_attribute("rom_size");
    const xml_attribute* header = game->first_attribute("rom_copier_header");
    const xml_attribute* crc = game->first_attribute("rom_crc32");
    const xml_attribute* sha1 = game->first_attribute("rom_sha1");
    const xml_attribute* copy = game->first_attribute("clean_rom");
    if (!size || !header || !crc || !sha1 || !copy)
        return clean;
    const std::string size_text = value_text(size), header_text = value_text(header), crc_text = value_text(crc);
    std::string sha1_text = value_text(sha1);
    uint64_t image_size = 0;
    if (size_text.empty() || size_text.size() > 10 || !is_hex_text(size_text, size_text.size()) ||
        (header_text != "0" && header_text != "1") || !is_hex_text(crc_text, 8) || !is_hex_text(sha1_text, 40) ||
        !is_plain_file_name(value_text(copy)))
        return clean;
    for (char c : size_text)
        image_size = image_size * 16 + static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(c))
                                                                 ? c - '0'
                                                                 : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    uint32_t crc32 = 0;
    read_hex(crc_text.c_str(), crc32);
    for (char& c : sha1_text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    clean.recorded = true;
    clean.image_size = image_size;
    clean.copier_header = header_text == "1";
    clean.crc32 = crc32;
    clean.sha1 = sha1_text;
    clean.copy_name = project_path_text(value_text(copy));
    return clean;
}

}  // namespace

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
        max_from_file = read == hex_read && !reading.maximum_explicit;
        if (!max_from_file)
            max_size = reading.max_compressed_size;
    }
    if (const xml_attribute* attribute = game->first_attribute("compressed_data_position")) {
        hex_read_status read = read_hex(attribute->value(), position);
        if (read == hex_too_large)
            return report_failure(text_project_number_too_large, "compressed_data_position", attribute->value());
        position_from_file = read == hex_read && !reading.position_explicit;
        if (!position_from_file)
            position = reading.compressed_data_position;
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
    reading.clean = read_clean_rom(game);
    return 0;
}

/*
 * Reads a ROM file whole into memory, turns the outcome of the read into a message, and checks or
 * rewrites the title and checksum in the image's internal header. A read stores the bytes and the
 * header shift together, and the later steps work on the image past that shift. The title check,
 * the checksum writing and the checksum test locate the header afresh through
 * find_internal_header, so they agree on its place and keep nothing between calls.
 */
#include "rom/rom_file.h"

#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "base/messages.h"
#include "rom/internal_header.h"
#include "rom/rom_texts.h"
#include "rom/snes_rom.h"

rom_read_status read_rom_file_quietly(const std::string& path, rom_file& rom)
{
    path_kind kind = kind_of_path(path.c_str());
    if (kind == path_absent)
        return rom_absent;
    if (kind != path_regular)
        return rom_not_regular;
    std::vector<uint8_t> bytes;
    file_status read = read_regular_file(path.c_str(), largest_rom_file, bytes);
    if (read == file_over_limit)
        return rom_too_large;
    if (read != file_ok)
        return rom_unreadable;
    // The caller's record is touched only from here on, so a failed read leaves it as it was. The
    // shift follows from the size just stored: 0x100200 bytes give 0x200, 0x100000 bytes give 0.
    rom.bytes.swap(bytes);
    rom.header_shift = loading_skips_copier_header(rom.bytes.size()) ? copier_header_size : 0;
    return rom_read_ok;
}

int report_rom_read(rom_read_status status, const std::string& path)
{
    switch (status) {
    case rom_read_ok:
        return 0;
    case rom_absent:
        return report_failure(text_rom_not_found, path.c_str());
    case rom_not_regular:
        return report_failure(text_file_not_regular, path.c_str());
    case rom_too_large:
        return report_failure(text_rom_too_large, path.c_str(), static_cast<unsigned>(largest_rom_file));
    // Shares the return after the switch, which also catches a value outside the enum.
    case rom_unreadable:
        break;
    }
    return report_failure(text_rom_unreadable, path.c_str());
}

void print_odd_size_line(uint64_t file_size)
{
    print_diagnostic(text_rom_odd_size_line, static_cast<unsigned long long>(file_size),
                     static_cast<unsigned long long>(bytes_past_banks(file_size)));
}

int read_rom_file(const std::string& path, rom_file& rom)
{
    rom_read_status status = read_rom_file_quietly(path, rom);
    if (status == rom_read_ok && rom.header_shift != 0)
        print_diagnostic("%s\n", text_rom_has_header_line);
    // An odd size has a shift too, so such a file gets both lines, this one second.
    if (status == rom_read_ok && copier_header_of(rom.bytes.size()) == copier_header_odd_size)
        print_odd_size_line(rom.bytes.size());
    return report_rom_read(status, path);
}

bool is_expected_title(const char* title)
{
    // A title field in an image has no closing zero, so exactly 21 bytes are compared and the zero
    // of expected_rom_id stays out.
    return std::memcmp(title, expected_rom_id, static_cast<size_t>(header_title_size)) == 0;
}

std::string printable_title(const uint8_t* title, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (title[i] >= 0x20 && title[i] < 0x7F) {
            text += static_cast<char>(title[i]);
        } else {
            // An escape takes four characters and a zero, so it fits. A backslash in the title is
            // printable and passes unescaped.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", title[i]);
            text += escaped;
        }
    }
    return text;
}

int check_rom_title(const std::string& path, const rom_file& rom)
{
    long base = find_internal_header(rom.image(), rom.image_size());
    const uint8_t* title = base >= 0 ? rom.image() + base : nullptr;
    if (title && is_expected_title(reinterpret_cast<const char*>(title)))
        return 0;
    // Without an internal header the message shows an empty title.
    std::string found = title ? printable_title(title, static_cast<size_t>(header_title_size)) : std::string();
    return report_failure(text_insert_wrong_game, path.c_str(), found.c_str());
}

int set_checksum(uint8_t* image, size_t image_size)
{
    long base = find_internal_header(image, image_size);
    if (base < 0)
        return report_failure(text_checksum_no_header);
    // The sum counts these four bytes as fixed values, so writing them below does not change it. A
    // checksum of 0x1234 has the complement 0xEDCB and is stored as CB ED 34 12.
    uint16_t checksum = snes_image_checksum(image, image_size, static_cast<size_t>(base));
    uint16_t complement = checksum ^ 0xFFFF;
    uint8_t* fields = image + base + header_checksum_fields;
    fields[0] = static_cast<uint8_t>(complement);
    fields[1] = static_cast<uint8_t>(complement >> 8);
    fields[2] = static_cast<uint8_t>(checksum);
    fields[3] = static_cast<uint8_t>(checksum >> 8);
    return 0;
}

bool checksum_matches(const uint8_t* image, size_t image_size)
{
    long base = find_internal_header(image, image_size);
    if (base < 0)
        return true;
    const uint8_t* fields = image + base + header_checksum_fields;
    uint16_t complement = static_cast<uint16_t>(fields[0] | fields[1] << 8);
    uint16_t stored = static_cast<uint16_t>(fields[2] | fields[3] << 8);
    uint16_t computed = snes_image_checksum(image, image_size, static_cast<size_t>(base));
    // Both halves must agree with the computed sum; a right checksum beside a wrong complement
    // fails.
    return stored == computed && complement == (computed ^ 0xFFFF);
}

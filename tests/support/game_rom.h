// Game images for the workflow tests: a table of 356 records whose streams and
// expected unpacked bytes the test knows, and the project file extraction
// must write for them. Built here, independent of the codec under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/synthetic_rom.h"

struct game_graphic {
    uint32_t record = 0;       // SNES address of the table record
    uint32_t pointer = 0;      // the record's pointer field
    uint16_t declared = 0;     // the record's unpacked size field
    bytes unpacked;            // what extraction writes (may pass declared)
    uint32_t packed_size = 0;  // stream bytes the decoder consumes
};

struct game_rom {
    bytes image;               // without copier header
    std::vector<game_graphic> graphics;
};

// 356 records; even records point with banks C0-FF, odd ones with 40-7F;
// every 50th record (3, 53, ...) holds a stream whose last back-reference runs
// 54 bytes past its declared size. Streams lie back to back from 0x200000.
game_rom build_game_rom(size_t image_size = 0x300000);

// The ROM file: the image, with a 512-byte copier header in front when asked.
bytes rom_file(const game_rom& rom, bool copier_header);

// data.xml as extraction writes it for rom recorded under rom_path (a path
// without characters that XML escapes), CR LF line breaks: the clean ROM's
// identity (the file having a copier header or not) and its copy's name.
std::string expected_project_text(const game_rom& rom, const std::string& rom_path, bool copier_header = false);

// Replaces the value of the first attribute `name` in xml (which must hold it).
std::string with_attribute(std::string xml, const std::string& name, const std::string& value);

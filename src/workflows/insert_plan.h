// Insertion's plan on buffers: the ROM read whole and checked, the new file
// built in memory, then one replacement. Each returns 0, or 1 with the failure
// reported; nothing here writes to disk but write_new_rom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "workflows/workflows.h"

// The ROM file as insertion reads it: whole, with the copier header decided
// by its size as loading decides it.
struct rom_file {
    std::vector<uint8_t> bytes;
    size_t header_shift = 0;

    uint8_t* image() { return bytes.data() + header_shift; }
    const uint8_t* image() const { return bytes.data() + header_shift; }
    size_t image_size() const { return bytes.size() > header_shift ? bytes.size() - header_shift : 0; }
};

// A graphic file to pack: a regular file of at least one byte, read whole.
int read_graphic_to_pack(const std::string& path, std::vector<uint8_t>& input);

// Reads the ROM file at path whole (a regular file of at most 64 MiB).
int read_rom_file(const std::string& path, rom_file& rom);

// The internal header's title must be the expected game's.
int check_rom_title(const std::string& path, const rom_file& rom);

// The file that will be written (data.xml's ROM, or the output file, which may
// not be that ROM itself) can be replaced.
int check_target(const std::string& rom_path, const insert_options& options);

// Everything the new data and pointers could destroy, on the image as it is.
int check_layout(const rom_file& rom, const insert_report& report);

// The new file in memory: data, pointers and, when asked, the checksum.
int build_new_rom(rom_file& rom, const insert_report& report, const std::vector<uint8_t>& area, bool fix_checksum);

// Replaces target (the output file when to_output) with the new file atomically.
int write_new_rom(const std::string& target, bool to_output, const rom_file& rom);

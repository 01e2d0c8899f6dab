// Insertion's plan on buffers: the ROM read whole and checked (rom/rom_file.h), the new file
// built in memory, then one replacement. Each returns 0, or 1 with the failure
// reported; nothing here writes to disk but write_new_rom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rom/rom_file.h"
#include "workflows/workflows.h"

// A graphic file to pack: a regular file of at least one byte, read whole.
int read_graphic_to_pack(const std::string& path, std::vector<uint8_t>& input);

// The file that will be written (data.xml's ROM, or the output file, which may
// not be that ROM itself) can be replaced.
int check_target(const std::string& rom_path, const insert_options& options);

// Everything the new data and pointers could destroy, on the image as it is.
int check_layout(const rom_file& rom, const insert_report& report);

// The new file in memory: data, pointers and, when asked, the checksum.
int build_new_rom(rom_file& rom, const insert_report& report, const std::vector<uint8_t>& area, bool fix_checksum);

// Replaces target (the output file when to_output) with the new file atomically.
int write_new_rom(const std::string& target, bool to_output, const rom_file& rom);

// Insertion's plan on buffers: the ROM read whole and checked (rom/rom_file.h), the new file
// built in memory, then one replacement. Each returns 0, or 1 with the failure
// reported; nothing here writes to disk but write_new_file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/files.h"
#include "rom/rom_file.h"
#include "workflows/rom_jobs/rom_jobs.h"

// A graphic file to pack: a regular file of at least one byte, read whole.
int read_graphic_to_pack(const std::string& path, std::vector<uint8_t>& input);

// The files insertion writes, each replaced atomically.
enum written_file { written_rom, written_output, written_backup };

// "ROM.bak" beside the ROM as its path names it.
std::string backup_file_path(const std::string& rom_path);

// The files that will be written (the ROM and, with options.backup, its
// backup; or the output file) can be replaced, and none of them is the ROM or
// one of inputs (data.xml, the graphic files) unless it is the ROM patched.
int check_target(const std::string& rom_path, const insert_options& options, const std::vector<std::string>& inputs);

// A graphic file of n bytes against the size its record at record_address
// declares: 0 when the game reads it whole; with resize, 0 and resized set
// when n fits the record's 16-bit field instead; otherwise 1 with the failure
// reported (out.failure insert_length_refused for a refused length).
int check_graphic_length(const std::string& path, uint32_t n, uint32_t record_address, uint32_t declared, bool resize,
                         bool& resized, insert_report& out);

// Everything the new data and pointers could destroy, on the image as it is.
int check_layout(const rom_file& rom, const insert_report& report);

// The new file in memory: data, pointers and, when asked, the checksum.
int build_new_rom(rom_file& rom, const insert_report& report, const std::vector<uint8_t>& area, bool fix_checksum);

// The message of a replacement's status for target (0 when it was done).
int report_replace_failure(replace_status status, const std::string& target, written_file role);

// Replaces target with bytes atomically; with expected_old, only while it
// still holds those bytes.
int write_new_file(const std::string& target, written_file role, const std::vector<uint8_t>& bytes,
                   const std::vector<uint8_t>* expected_old);


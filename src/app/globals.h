// The program's global state, alive from start to exit.
#pragma once

#include <cstdint>
#include <string>

#include "rom/snes_rom.h"

struct insert_settings_record {
    uint32_t compressed_data_position = 0x180000;  // image offset of the packed data
    uint32_t max_compressed_size = 0x10CC8A;       // room for packed data, bytes
};

extern rom_image snes_rom;
extern insert_settings_record insert_settings;

// The title the expected game's internal header holds: 13 letters, 8 blanks, a zero.
constexpr const char expected_rom_id[22] = "GRENDIX&MOLTA        ";

// The folder in which data.xml and arquivos lie: the current directory when the
// program started. Kept whole, whatever its length.
extern std::string working_folder;

// Puts every global back to its start value (a new run, for tests).
void reset_globals();

// The program's global state, alive from start to exit.
#pragma once

#include <cstdint>
#include <string>

#include "project/project_file.h"
#include "rom/snes_rom.h"

extern rom_image snes_rom;
extern insert_settings_record insert_settings;

// The folder in which data.xml and arquivos lie: the current directory when the
// program started. Kept whole, whatever its length.
extern std::string working_folder;

// Puts every global back to its start value (a new run, for tests).
void reset_globals();

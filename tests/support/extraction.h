// The game extracted by the core into the current folder, as a test's
// starting point.
#pragma once

#include <string>

// Loads the ROM file at rom_path (recorded in data.xml as given) and extracts
// it here: 0 on success, 98 when it cannot be loaded, else extraction's 1.
int extract_rom_file(const std::string& rom_path);

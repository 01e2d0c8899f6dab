/*
 * Loads a ROM file and extracts its graphics; 98 means loading failed.
 */
#include "support/extraction.h"

#include "workflows/rom_jobs/rom_jobs.h"

int extract_rom_file(const std::string& rom_path)
{
    rom_image rom;
    if (set_path(rom, rom_path.c_str()) != 0 || load(rom) != 0)
        return 98;
    return extract_graphics(rom);
}

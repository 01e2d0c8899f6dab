#include "app/globals.h"

#include "base/messages.h"

rom_image snes_rom;
insert_settings_record insert_settings;
std::string working_folder;

void reset_globals()
{
    reset(snes_rom);
    insert_settings = insert_settings_record{};
    working_folder.clear();
    clear_failure();
}

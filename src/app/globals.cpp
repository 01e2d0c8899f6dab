/*
 * Holds the program's global objects and resets them together with the dialog session and the
 * recorded failure.
 */
#include "app/globals.h"

#include "app/dialog_menu.h"
#include "base/messages.h"

rom_image snes_rom;
insert_settings_record insert_settings;
std::string working_folder;

void reset_globals()
{
    reset(snes_rom);
    insert_settings = insert_settings_record{};
    working_folder.clear();
    session = dialog_session{};
    clear_failure();
}

/*
 * Loads the game's ROM and turns a failed load or an unexpected title into a reported failure.
 */
#include "base/files.h"
#include "base/messages.h"
#include "rom/rom_file.h"
#include "workflows/common/common_texts.h"
#include "workflows/common/game_files.h"

int report_rom_load_failure(file_status loaded, const char* path)
{
    if (loaded == file_open_failed || loaded == file_read_failed)
        return report_failure(text_read_error);
    return report_file_failure(loaded, path);
}

int open_game_rom(rom_image& rom, const char* path)
{
    set_path(rom, path);
    // load is given no path, so set_path has to come first; the title is tested only after a good
    // load.
    file_status loaded = static_cast<file_status>(load(rom));
    if (loaded != file_ok)
        return report_rom_load_failure(loaded, path);
    if (!is_expected_title(rom.title))
        return report_failure(text_wrong_game, rom.title);
    return 0;
}

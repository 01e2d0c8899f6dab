// The main dialog's logic, platform-neutral: start-up, choosing and checking the
// ROM, the two graphics commands, closing, and the rules that enable controls.
// Every operation works on the globals (snes_rom, insert_settings,
// working_folder, the shared message) and reaches the screen only through ui.
#pragma once

#include "app/dialog_platform.h"

// Control ids of dialog resource 101.
constexpr int control_compress = 1000;     // "Comprimir Gráficos"
constexpr int control_select_rom = 1001;   // "Selecionar ROM", always enabled
constexpr int control_extract = 1002;      // "Descomprimir Gráficos"
constexpr int control_position = 1003;     // edit field beside "Comprimir em"
constexpr int control_max_size = 1004;     // edit field beside "Tamanho Máximo"
constexpr int dialog_resource_id = 101;

// Longest text read from an edit field, and the chooser's buffer: the 255
// characters of the platform's chooser (256 with its zero) as UTF-8, up to
// three bytes each.
constexpr int edit_text_capacity = 256;
constexpr int chooser_path_capacity = 3 * 255 + 1;

// Dialog start: puts the default texts into the edit fields and reads data.xml in
// the current directory. A project enables every control and sets snes_rom's path
// (nothing is loaded); an unusable one is reported in the shared box and leaves
// only "Selecionar ROM" enabled; no project leaves the controls as they are.
void dialog_start(dialog_platform& ui);

// A command from control id. Returns true for 1001, 1002 and 1000 (handled,
// whatever the outcome), false for every other id, so the platform's own OK and
// Cancel (Escape) do nothing.
bool dialog_command(dialog_platform& ui, int id);

// Close request: ends the dialog with result 0.
void dialog_close(dialog_platform& ui);

// "Selecionar ROM": chooser, load, title check; acceptance or refusal.
void select_rom(dialog_platform& ui);
// "Descomprimir Gráficos". When no image is loaded yet (a project was read at
// start-up) the recorded ROM is loaded and checked first, refused as a chosen
// one would be; then extraction, which on success enables insertion. When
// graphic files in arquivos differ from what it would write (the user's
// edits), it asks first, naming how many and the first few: No writes
// nothing, Yes writes everything as always.
void extract_command(dialog_platform& ui);
// "Comprimir Gráficos": both edit fields into insert_settings (a field without a
// hexadecimal number keeps the value it held), then insertion and its box.
void insert_command(dialog_platform& ui);
// Both edit fields into insert_settings, as "Comprimir Gráficos" reads them.
void read_insertion_fields(dialog_platform& ui);

// The shared box: caption "Atenção!", the pending message or an empty text;
// clears the pending flag.
void show_shared_message(dialog_platform& ui);

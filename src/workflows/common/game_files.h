// What the families of jobs share: the working folder's names (data.xml, arquivos, imagens, one file per graphic), and opening the
// game's ROM with the messages of a failed load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/files.h"
#include "rom/graphics_table.h"
#include "rom/snes_rom.h"

#if defined(_WIN32)
constexpr char path_separator = '\\';
#else
constexpr char path_separator = '/';
#endif
constexpr const char graphics_folder[] = "arquivos";
constexpr const char project_file_name[] = "data.xml";
constexpr const char graphic_file_prefix[] = "grafico_";  // then the key
constexpr const char pictures_folder[] = "imagens";
constexpr const char catalogue_file_name[] = "catalogo.html";

// A graphic's file is named by its key, the SNES address of its table record
// as six hexadecimal digits ("%06x" when extraction names it; insertion takes
// the pointer attribute of data.xml as it is written). A key names a file in
// arquivos, so it must be a plain SNES address: one to six hexadecimal digits
// and nothing else.
bool is_graphic_key(const std::string& text);
std::string graphic_file_name(const std::string& key);             // "grafico_KEY.bin"
std::string graphic_file_path(const std::string& key);             // "arquivos<sep>grafico_KEY.bin"
std::string graphic_file_path(uint32_t record_address);            // the same for key "%06x"
// "imagens<sep>grafico_KEY.png", the picture of the graphic whose key is KEY.
std::string picture_file_path(const std::string& key);

// The names (without their folders) of the first three paths, then "e mais N"
// for the rest: how a message about several files lists them.
std::string first_file_names(const std::vector<std::string>& paths);

// Reports a failed load (its file_status) of the ROM at path: "Erro de Leitura."
// when it cannot be opened or read, otherwise the status's own message. Returns 1.
int report_rom_load_failure(file_status loaded, const char* path);

// set_path + load + the title check of the dialog. Returns 0 when rom holds the
// expected game; 1 with error_text "Erro de Leitura." when the file cannot be
// opened or read, the file's own message when it is no regular file, too large,
// too long a path for the platform or finds no memory, or the mismatch text
// with the title found.
int open_game_rom(rom_image& rom, const char* path);

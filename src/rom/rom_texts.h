// The texts of the ROM's loading.
#pragma once

constexpr const char text_open_failed_line[] = "Erro ao abrir arquivo [%s]\n";
constexpr const char text_invalid_rom_line[] = "Rom inválida!";          // through puts

// The texts of the ROM's loading and of reading a ROM file whole.
#pragma once

// Holds the message texts for loading and reading a ROM, most of them printf formats whose
// placeholders must match the arguments at the call in number, order and type.
constexpr const char text_open_failed_line[] = "Erro ao abrir arquivo [%s]\n";
constexpr const char text_invalid_rom_line[] = "Rom inválida!";          // through puts
constexpr const char text_rom_has_header_line[] = "Rom com Header";        // through puts
// Takes two unsigned long long values: the file size, then the bytes past its whole banks.
constexpr const char text_rom_odd_size_line[] =
    "Tamanho fora do padrão: %llu bytes, nem bancos inteiros de 32 KiB nem 512 bytes a mais (sobram %llu); "
    "lida como se tivesse cabeçalho de copiadora\n";
constexpr const char text_rom_not_found[] = "Rom [%s] não encontrada.";
constexpr const char text_rom_unreadable[] = "Erro de leitura da ROM [%s].";
// Takes the path, then the limit as an unsigned.
constexpr const char text_rom_too_large[] = "ROM [%s] grande demais (mais de %u bytes).";
constexpr const char text_insert_wrong_game[] = "A ROM [%s] não aparenta ser do jogo esperado. ROM ID encontrado: [%s]";
constexpr const char text_checksum_no_header[] = "Checksum não corrigido: a ROM não tem cabeçalho interno.";

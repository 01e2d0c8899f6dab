// gmtool's own user-visible texts (Brazilian Portuguese, UTF-8).
#pragma once

// ---- insert ----

constexpr const char text_cli_insert_done_backup[] =
    "ROM gravada: [%s] (a anterior ficou em [%s]); usados %x (%u) de %x (%u) bytes, sobram %x (%u) bytes.\n";
constexpr const char text_cli_resized[] =
    "Aviso: o registro %06x passa a declarar %u bytes em vez de %u ([%s]); o jogo precisa ter espaço para um "
    "gráfico maior.\n";
constexpr const char text_cli_resize_hint[] =
    "Use --resize para gravar o tamanho do arquivo no registro (o jogo precisa ter espaço para ele).\n";
constexpr const char text_cli_rom_hint[] = "Use --rom CAMINHO para indicar onde está a ROM.\n";
constexpr const char text_cli_checksum_hint[] =
    "Aviso: o checksum do cabeçalho interno não confere mais; use --fix-checksum para corrigi-lo.\n";

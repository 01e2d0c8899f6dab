// The workflows' own user-visible texts (Brazilian Portuguese, UTF-8).
#pragma once

// ---- insertion: the graphics' lengths ----

constexpr const char text_graphic_length_refused[] =
    "O arquivo [%s] tem %u bytes, mas o registro %06x declara %u (aceitos de %u a %u bytes): o jogo não veria o "
    "gráfico como está no arquivo. Nada foi gravado.";
constexpr const char text_graphic_too_long_for_record[] =
    "O arquivo [%s] tem %u bytes; o campo de tamanho do registro %06x guarda no máximo 65535. Nada foi gravado.";
constexpr const char text_stream_check_failed[] =
    "O gráfico comprimido de [%s] não se descomprime igual ao arquivo; nada foi gravado.";

// ---- insertion: one run at a time, and a ROM that changed ----

constexpr const char text_rom_locked[] =
    "A ROM [%s] está sendo gravada por outra execução (trava [%s]); nada foi gravado. Tente de novo quando ela "
    "terminar.";
constexpr const char text_lock_unavailable[] =
    "Não foi possível criar o arquivo de trava [%s] na pasta do arquivo a gravar; nada foi gravado.";
constexpr const char text_rom_changed[] =
    "A ROM [%s] mudou depois de lida (outro programa a gravou); nada foi gravado. Execute a inserção de novo.";

// ---- insertion: outputs and the backup ----

constexpr const char text_output_is_insert_input[] =
    "O arquivo de saída [%s] é um dos arquivos lidos pela inserção [%s]; nada foi gravado.";
constexpr const char text_backup_is_input[] =
    "A cópia de segurança [%s] seria um dos arquivos lidos pela inserção [%s]; nada foi gravado.";
constexpr const char text_backup_read_only[] = "A cópia de segurança [%s] não pode ser gravada: é somente leitura.";
constexpr const char text_backup_not_regular[] = "A cópia de segurança [%s] não é um arquivo comum.";

// The texts of the ROM's jobs: extraction, insertion, the space and single streams.
#pragma once

// An insertion that wrote what it planned, as the dialog's box and gmtool say it.
constexpr const char text_compress_success[] = "Arquivos comprimidos com sucesso!";

constexpr const char text_insufficient[] = "Compressão insuficiente.";
// The single argument is the ROM's path, shown between brackets so that spaces at its ends stay
// visible.
constexpr const char text_rom_read_only[] = "A ROM [%s] não pode ser gravada: o arquivo é somente leitura.";
constexpr const char text_rom_not_regular[] = "ROM [%s] não é um arquivo comum.";
constexpr const char text_output_rom_not_regular[] = "O arquivo de saída [%s] não é um arquivo comum.";
// Takes the output path first and the ROM path second; swapping them still compiles but names the
// wrong file as the output.
constexpr const char text_output_is_source[] = "O arquivo de saída [%s] é a própria ROM de origem [%s].";
constexpr const char text_data_over_table[] =
    "Os dados comprimidos (%06x a %06x) cobririam o registro %06x da tabela de gráficos.";
// Four addresses in two pairs: the range of the packed data, then the range of the header or
// vectors it would cover.
constexpr const char text_data_over_header[] =
    "Os dados comprimidos (%06x a %06x) cobririam o cabeçalho interno ou os vetores da ROM (%06x a %06x).";
constexpr const char text_record_in_data[] = "O registro %06x de data.xml fica dentro dos dados comprimidos (%06x a %06x).";
constexpr const char text_record_over_header[] =
    "O registro %06x de data.xml cobriria o cabeçalho interno ou os vetores da ROM (%06x a %06x).";
// The table's bounds and the 5-byte step are literal text here, so a change to the table's place
// or record size must be repeated in this string.
constexpr const char text_record_across_table[] =
    "O registro %06x de data.xml corta registros da tabela de gráficos (c1e391 a c1ea80, de 5 em 5 bytes).";
constexpr const char text_records_overlap[] = "Os registros %06x e %06x de data.xml se sobrepõem.";
// Takes the record, the address it points to, then the data's range. The record keeps its old
// pointer, so new data over that address would destroy a graphic still in use.
constexpr const char text_unlisted_record_in_data[] =
    "O registro %06x da tabela, que data.xml não lista, aponta para %06x, dentro dos dados comprimidos "
    "(%06x a %06x): seu gráfico seria destruído.";
constexpr const char text_record_in_unlisted_stream[] =
    "O registro %06x de data.xml fica dentro do fluxo do registro %06x da tabela (em %06x), que data.xml não lista "
    "e continua em uso: gravar o ponteiro destruiria esse gráfico. Nada foi gravado.";
constexpr const char text_pointer_outside_rom[] = "Ponteiro %06x fora da ROM.";
constexpr const char text_past_hirom_space[] = "Os dados comprimidos passariam do fim do espaço HiROM (0x400000).";
constexpr const char text_damaged_graphic[] = "Gráfico danificado na entrada %06x.";
constexpr const char text_graphic_pointer_outside[] = "A entrada %06x aponta para fora da ROM.";
constexpr const char text_no_rom_loaded[] = "Nenhuma ROM carregada.";
constexpr const char text_address_outside_rom[] = "Endereço %06x fora da ROM.";
constexpr const char text_damaged_stream[] = "Dados comprimidos danificados em %06x.";
constexpr const char text_rom_path_not_utf8[] =
    "Nada foi gravado: o caminho da ROM não é UTF-8 válido, e data.xml guarda só UTF-8: [%s]. "
    "Renomeie o arquivo ou a pasta.";
// How many, then the first few names.
constexpr const char text_edited_graphic[] =
    "Nada foi gravado: 1 arquivo gráfico difere do que a extração gravaria (editado?): %s.";
// The plural form takes a count before the names, while the singular has its 1 written out and
// takes the names alone, so the two need different argument lists.
constexpr const char text_edited_graphics[] =
    "Nada foi gravado: %d arquivos gráficos diferem do que a extração gravaria (editados?): %s.";
// For a file of exactly one byte, where Portuguese needs the singular. It takes the same six
// arguments in the same order as the plural form; the last two are the accepted range, so a
// declared size of 100 shows 100 to 162.
constexpr const char text_graphic_length_refused_one[] =
    "O arquivo [%s] tem %u byte, mas o registro %06x declara %u (aceitos de %u a %u bytes): o jogo não veria o "
    "gráfico como está no arquivo. Nada foi gravado.";
constexpr const char text_graphic_length_refused[] =
    "O arquivo [%s] tem %u bytes, mas o registro %06x declara %u (aceitos de %u a %u bytes): o jogo não veria o "
    "gráfico como está no arquivo. Nada foi gravado.";
// The size field has 16 bits, so 65536 is the first length refused even when resizing is asked
// for.
constexpr const char text_graphic_too_long_for_record[] =
    "O arquivo [%s] tem %u bytes; o campo de tamanho do registro %06x guarda no máximo 65535. Nada foi gravado.";
constexpr const char text_stream_check_failed[] =
    "O gráfico comprimido de [%s] não se descomprime igual ao arquivo; nada foi gravado.";
constexpr const char text_rom_locked[] =
    "A ROM [%s] está sendo gravada por outra execução (trava [%s]); nada foi gravado. Tente de novo quando ela "
    "terminar.";
constexpr const char text_lock_unavailable[] =
    "Não foi possível criar o arquivo de trava [%s] na pasta do arquivo a gravar; nada foi gravado.";
constexpr const char text_output_is_insert_input[] =
    "O arquivo de saída [%s] é um dos arquivos lidos pela inserção [%s]; nada foi gravado.";
constexpr const char text_backup_is_input[] =
    "A cópia de segurança [%s] seria um dos arquivos lidos pela inserção [%s]; nada foi gravado.";
// Refused because writing through the link would replace the file it points to, not make a copy
// beside the ROM.
constexpr const char text_backup_is_link[] =
    "A cópia de segurança [%s] é um link simbólico; ela seria gravada no arquivo para onde ele aponta. Remova o "
    "link ou use --no-backup; nada foi gravado.";
constexpr const char text_backup_read_only[] = "A cópia de segurança [%s] não pode ser gravada: é somente leitura.";
constexpr const char text_backup_not_regular[] = "A cópia de segurança [%s] não é um arquivo comum.";
// Each amount is passed twice, in hexadecimal and then decimal, as six unsigned long long
// arguments: 300 (768) needed, 200 (512) free, 100 (256) missing.
constexpr const char text_changed_no_room[] =
    "Compressão insuficiente: os gráficos alterados precisam de %llx (%llu) bytes e a área de dados tem "
    "%llx (%llu) livres; faltam %llx (%llu) bytes.";
// Covers room that is enough in total but split up: two free stretches of 128 bytes make 256, yet
// neither takes a stream of 200. The first two arguments are unsigned long long, the last three
// unsigned int.
constexpr const char text_changed_no_stretch[] =
    "Compressão insuficiente: a área de dados tem %llx (%llu) bytes livres, mas nenhum trecho contínuo de "
    "%x (%u) bytes para o gráfico %06x.";
constexpr const char text_changed_plan_fault[] =
    "Erro interno: o plano da inserção mudaria o gráfico da entrada %06x. Nada foi gravado.";

// ---- extraction: the clean ROM's copy ----

constexpr const char text_clean_copy_changed[] =
    "Nada foi gravado: [%s], a cópia da ROM original, não tem mais os bytes dela (foi alterada?). Use --force para "
    "substituí-la pela ROM extraída.";

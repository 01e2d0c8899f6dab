// The texts of the jobs: extraction, insertion, single streams and pictures.
#pragma once

// Portuguese message texts, many of them printf-style formats, that the jobs fill with paths,
// addresses, sizes and counts. Each format fixes the number, order and types of its arguments, so
// a text and the calls that fill it must change together. Texts that differ in singular and plural
// come in pairs, and the caller picks one by the count. Some are fragments that are joined to
// others, and these carry their own leading commas or line feeds. The tests compare many of these
// texts character by character.
constexpr const char text_read_error[] = "Erro de Leitura.";
// Line feed then carriage return, in that order, as the dialog has always shown it.
constexpr const char text_wrong_game[] = "A ROM não aparenta ser do jogo esperado.\n\rROM ID encontrado: [%s]";
// These two end in a line feed and so are complete output lines; the texts for boxes further down
// leave it out.
constexpr const char text_write_failed_line[] = "Erro de escrita de %s\n";
constexpr const char text_read_failed_line[] = "Erro de leitura de [%s]\n";

// ---- insertion ----

constexpr const char text_insufficient[] = "Compressão insuficiente.";
constexpr const char text_rom_read_only[] = "A ROM [%s] não pode ser gravada: o arquivo é somente leitura.";
constexpr const char text_rom_not_regular[] = "ROM [%s] não é um arquivo comum.";
constexpr const char text_output_read_only[] = "O arquivo de saída [%s] não pode ser gravado: é somente leitura.";
constexpr const char text_output_rom_not_regular[] = "O arquivo de saída [%s] não é um arquivo comum.";
// Two paths, the output first and the source second; both are strings, so the compiler can't
// notice a swap.
constexpr const char text_output_is_source[] = "O arquivo de saída [%s] é a própria ROM de origem [%s].";
constexpr const char text_no_temporary_file[] =
    "Não foi possível criar o arquivo temporário [%s] na pasta do arquivo a gravar; nada foi gravado.";
constexpr const char text_temporary_write_failed[] = "Erro de escrita do arquivo temporário [%s]; nada foi alterado.";
constexpr const char text_file_read_only[] = "O arquivo [%s] não pode ser gravado: é somente leitura.";
constexpr const char text_file_kept_not_regular[] = "[%s] não é um arquivo comum; não foi substituído.";
constexpr const char text_replace_failed[] = "Não foi possível substituir [%s] pelo arquivo novo; ele ficou como estava.";
// The first two numbers are the data's range and the third is the table record. %06x pads to six
// digits but doesn't cut longer values.
constexpr const char text_data_over_table[] =
    "Os dados comprimidos (%06x a %06x) cobririam o registro %06x da tabela de gráficos.";
constexpr const char text_data_over_header[] =
    "Os dados comprimidos (%06x a %06x) cobririam o cabeçalho interno ou os vetores da ROM (%06x a %06x).";
// Here the record comes first and the data's range after it, the reverse of text_data_over_table.
// All three are plain hexadecimal numbers, so a wrong order would print without any warning.
constexpr const char text_record_in_data[] = "O registro %06x de data.xml fica dentro dos dados comprimidos (%06x a %06x).";
constexpr const char text_record_over_header[] =
    "O registro %06x de data.xml cobriria o cabeçalho interno ou os vetores da ROM (%06x a %06x).";
// The table's bounds are written into the text: from c1e391 to c1ea80 is 0x6ef, or 1775 bytes,
// which in steps of 5 makes 356 records. If the table changes, this text must change too.
constexpr const char text_record_across_table[] =
    "O registro %06x de data.xml corta registros da tabela de gráficos (c1e391 a c1ea80, de 5 em 5 bytes).";
constexpr const char text_records_overlap[] = "Os registros %06x e %06x de data.xml se sobrepõem.";
constexpr const char text_record_twice[] = "O registro %06x aparece mais de uma vez em data.xml.";
// Four numbers: the record, the address it points to, then the start and end of the compressed
// data.
constexpr const char text_unlisted_record_in_data[] =
    "O registro %06x da tabela, que data.xml não lista, aponta para %06x, dentro dos dados comprimidos "
    "(%06x a %06x): seu gráfico seria destruído.";
// Takes the pointer as text, because what couldn't be read as a number can't be printed with %06x.
constexpr const char text_bad_pointer_text[] = "Ponteiro inválido em data.xml: [%s].";
constexpr const char text_pointer_outside_rom[] = "Ponteiro %06x fora da ROM.";
constexpr const char text_graphic_empty[] = "Arquivo vazio: [%s].";
// 0x400000 is 4 MiB, or 4194304 bytes. The limit is part of the text, which takes no arguments.
constexpr const char text_past_hirom_space[] = "Os dados comprimidos passariam do fim do espaço HiROM (0x400000).";
constexpr const char text_damaged_graphic[] = "Gráfico danificado na entrada %06x.";
constexpr const char text_graphic_pointer_outside[] = "A entrada %06x aponta para fora da ROM.";
constexpr const char text_table_outside[] = "A tabela de gráficos está fora da ROM (entrada %06x).";
constexpr const char text_no_rom_loaded[] = "Nenhuma ROM carregada.";
constexpr const char text_address_outside_rom[] = "Endereço %06x fora da ROM.";
constexpr const char text_damaged_stream[] = "Dados comprimidos danificados em %06x.";
constexpr const char text_pictures_folder_missing[] =
    "A pasta [%s] não existe: não há imagens para importar. Exporte-as primeiro e edite-as lá.";
constexpr const char text_picture_not_png[] = "[%s] não é um arquivo PNG.";
constexpr const char text_picture_damaged[] = "[%s]: PNG danificado (%s).";
constexpr const char text_picture_too_large[] = "[%s]: imagem grande demais (%ux%u pixels).";
constexpr const char text_picture_encode_failed[] = "Erro ao gerar a imagem de [%s] (%s).";
constexpr const char text_picture_needs_depth[] = "[%s] não traz os dados da exportação: informe --bpp.";
constexpr const char text_picture_bad_record[] = "[%s]: os dados da exportação (texto gmtools) estão danificados.";
constexpr const char text_picture_other_graphic[] = "[%s]: a imagem é do gráfico %s, não deste.";
// The depth recorded in the picture comes first, the one asked for second.
constexpr const char text_picture_depth_differs[] = "[%s]: a imagem foi exportada com %d bpp, não %d.";
constexpr const char text_picture_size_differs[] = "[%s]: a imagem tem %ux%u pixels; a exportação tinha %ux%u.";
constexpr const char text_picture_not_tiles[] = "[%s]: %ux%u pixels não formam tiles de 8x8.";
// Column, row and value are unsigned, but the depth at the end is a signed %d.
constexpr const char text_picture_value_out_of_range[] = "[%s]: pixel (%u, %u) com valor %u, fora de %d bpp.";
constexpr const char text_picture_index_outside_palette[] = "[%s]: pixel (%u, %u) com o índice %u, além da paleta da imagem.";
// The # is already in the text, so the colour argument is just its digits.
constexpr const char text_picture_colour_not_in_palette[] = "[%s]: pixel (%u, %u) com a cor #%s, que não está na paleta exportada.";
// A colour that stands twice in the palette fits two indexes, so the pixel's value can't be told
// from its colour.
constexpr const char text_picture_colour_ambiguous[] = "[%s]: pixel (%u, %u) com a cor #%s, que a paleta exportada tem mais de uma vez.";
// The last row of tiles may be partly unused: 20 tiles at 16 per row fill two rows of 16 cells,
// and the 12 cells left over must hold colour 0.
constexpr const char text_picture_past_last_tile[] = "[%s]: pixel (%u, %u) fica além do último tile e deve ter a cor 0.";
constexpr const char text_picture_not_listed[] = "Gráfico [%s] não está em data.xml.";
constexpr const char text_picture_range_empty[] = "Nenhum gráfico de data.xml no intervalo [%s].";
constexpr const char text_picture_range_reversed[] =
    "Intervalo [%s] invertido: o primeiro registro deve vir antes do último.";
constexpr const char text_settings_path_not_storable[] =
    "O caminho da paleta [%s] não cabe em graficos.ini: vazio, com espaços nas pontas, com quebra de linha ou fora "
    "do UTF-8.";
// A picture's form: "4 bpp, 16 tiles por linha" then its palette.
constexpr const char text_form_shape[] = "%d bpp, %d tiles por linha";
// For a width of one tile. The count is fixed in the text, so the depth is the sole argument.
constexpr const char text_form_shape_one[] = "%d bpp, 1 tile por linha";
// The palette fragments start with a comma because they follow the shape, as in "4 bpp, 16 tiles
// por linha, paleta cinza".
constexpr const char text_form_palette_grey[] = ", paleta cinza";
constexpr const char text_form_palette_file[] = ", paleta do arquivo [%s], linha %d";
constexpr const char text_form_palette_rom[] = ", paleta da ROM em %06x, linha %d";
constexpr const char text_picture_folder_failed[] = "Erro ao criar a pasta %s.";
// Used for a length of exactly 1. The length is a long, so other integer types need a cast before
// they reach %ld.
constexpr const char text_palette_odd_length_one[] = "Paleta [%s] com %ld byte: cada cor tem 2 bytes.";
constexpr const char text_palette_odd_length[] = "Paleta [%s] com %ld bytes: cada cor tem 2 bytes.";
// Path, row, colours per row, bytes needed, bytes present. With rows counted from 0 and 2 bytes a
// colour, row 1 of 16 colours ends at byte 64.
constexpr const char text_palette_too_short[] = "Paleta [%s] curta demais: a linha %d de %d cores precisa de %ld bytes, há %ld.";
constexpr const char text_palette_outside_rom[] = "Paleta em %06x fora da ROM: a linha %d de %d cores passa do fim.";
constexpr const char text_output_is_rom[] = "Nada foi gravado: a saída seria a própria ROM lida: [%s].";
constexpr const char text_output_is_input[] = "Nada foi gravado: a saída seria o próprio arquivo de entrada: [%s].";
constexpr const char text_output_not_regular[] = "Nada foi gravado: a saída não é um arquivo comum: [%s].";
constexpr const char text_rom_path_not_utf8[] =
    "Nada foi gravado: o caminho da ROM não é UTF-8 válido, e data.xml guarda só UTF-8: [%s]. "
    "Renomeie o arquivo ou a pasta.";
constexpr const char text_graphics_folder_blocked[] = "Nada foi gravado: [%s] existe e não é uma pasta.";
// How many, then the first few names.
constexpr const char text_edited_graphic[] =
    "Nada foi gravado: 1 arquivo gráfico difere do que a extração gravaria (editado?): %s.";
constexpr const char text_edited_graphics[] =
    "Nada foi gravado: %d arquivos gráficos diferem do que a extração gravaria (editados?): %s.";
// Names first and then how many were left out, the reverse of the texts it goes into. The result
// is passed to them as the %s argument, never as a format, since a file name may hold a percent
// sign.
constexpr const char text_edited_graphics_more[] = "%s e mais %d";

// ---- patches between files ----

constexpr const char text_patch_file_unreadable[] = "Erro de leitura de [%s].";
constexpr const char text_patch_output_is_input[] = "Nada foi gravado: a saída [%s] é um dos arquivos de entrada.";
constexpr const char text_patch_output_unwritable[] = "Nada foi gravado: [%s] não pode ser gravado.";
constexpr const char text_patch_output_failed[] = "Erro de escrita de [%s]; o arquivo ficou como estava.";
constexpr const char text_patch_digests_unavailable[] = "O sistema não calculou os resumos (MD5, SHA-1, SHA-256).";
constexpr const char text_insertion_patch_clash[] =
    "Nada foi gravado: o patch [%s] seria a própria ROM, a nova ROM ou o data.xml.";
// ---- insertion: the graphics' lengths ----

constexpr const char text_graphic_length_refused_one[] =
    "O arquivo [%s] tem %u byte, mas o registro %06x declara %u (aceitos de %u a %u bytes): o jogo não veria o "
    "gráfico como está no arquivo. Nada foi gravado.";
// The singular form above agrees with the file's length alone; the declared size and the accepted
// range stay plural in both. The arguments are the same in each: path, length, record, declared
// size, lowest and highest accepted.
constexpr const char text_graphic_length_refused[] =
    "O arquivo [%s] tem %u bytes, mas o registro %06x declara %u (aceitos de %u a %u bytes): o jogo não veria o "
    "gráfico como está no arquivo. Nada foi gravado.";
// Records lie 5 bytes apart and 3 of those are the pointer, which leaves 2 bytes for the length
// and so a maximum of 0xffff, or 65535.
constexpr const char text_graphic_too_long_for_record[] =
    "O arquivo [%s] tem %u bytes; o campo de tamanho do registro %06x guarda no máximo 65535. Nada foi gravado.";
// Tells of a round trip that failed: the new stream is decompressed and compared with the file
// before anything is written.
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
// The backup's path comes first, then the input it would overwrite.
constexpr const char text_backup_is_input[] =
    "A cópia de segurança [%s] seria um dos arquivos lidos pela inserção [%s]; nada foi gravado.";
constexpr const char text_backup_read_only[] = "A cópia de segurança [%s] não pode ser gravada: é somente leitura.";
constexpr const char text_backup_not_regular[] = "A cópia de segurança [%s] não é um arquivo comum.";

// ---- pictures: what may not be written over, and what cannot be read ----

// How many, then the first few names.
constexpr const char text_edited_picture[] =
    "Nada foi gravado: 1 imagem difere do que a exportação gravaria (editada e ainda não importada?): %s.";
constexpr const char text_edited_pictures[] =
    "Nada foi gravado: %d imagens diferem do que a exportação gravaria (editadas e ainda não importadas?): %s.";
// The %s is the type of the PNG block; the keyword gmtools is fixed, inside escaped quotes.
constexpr const char text_picture_record_damaged[] =
    "[%s]: PNG danificado: o bloco %s \"gmtools\", com os dados da exportação, não pôde ser lido.";
// Name, bytes, depth, tiles per row, width, height, limit. The byte count and the limit are
// unsigned long, which has 32 bits on Windows, so a size_t must be cast.
constexpr const char text_picture_too_many_pixels[] =
    "[%s]: grande demais para uma imagem: %lu bytes a %d bpp, %d tiles por linha, dariam %ux%u pixels "
    "(no máximo %lu).";
constexpr const char text_picture_size_not_file[] =
    "[%s]: a imagem tem %ux%u pixels; o arquivo gráfico atual, de %lu bytes a %d bpp, pede %ux%u com essa largura.";
constexpr const char text_outputs_same_file[] = "Nada foi gravado: as saídas [%s] e [%s] são o mesmo arquivo.";

// ---- insertion of the changed graphics only ----
constexpr const char text_changed_no_room[] =
    "Compressão insuficiente: os gráficos alterados precisam de %llx (%llu) bytes e a área de dados tem "
    "%llx (%llu) livres; faltam %llx (%llu) bytes.";
// Each amount is passed twice, once for the hexadecimal and once for the decimal form. The free
// space is unsigned long long but the graphic's size is unsigned int, so the two pairs need
// different types.
constexpr const char text_changed_no_stretch[] =
    "Compressão insuficiente: a área de dados tem %llx (%llu) bytes livres, mas nenhum trecho contínuo de "
    "%x (%u) bytes para o gráfico %06x.";
// Reports a failed self-check of the insertion plan, not an error in the user's files.
constexpr const char text_changed_plan_fault[] =
    "Erro interno: o plano da inserção mudaria o gráfico da entrada %06x. Nada foi gravado.";

// ---- what gmtool info and the dialog show of a ROM file ----
constexpr const char text_info_title[] = "Título interno: %s\n";
constexpr const char text_info_no_title[] = "Título interno: nenhum cabeçalho interno encontrado\n";
constexpr const char text_info_copier_yes[] = "Cabeçalho de copiadora: sim (512 bytes)\n";
constexpr const char text_info_copier_no[] = "Cabeçalho de copiadora: não\n";
// The caller works out the megabits as bytes times 8 divided by 1048576, so 131072 bytes give 1.
constexpr const char text_info_sizes[] = "Tamanho: arquivo %llu bytes, imagem %llu bytes (%llu Mbit)\n";
constexpr const char text_info_image[] = "Imagem (sem cabeçalho de copiadora):\n";
constexpr const char text_info_file[] = "Arquivo inteiro:\n";
// Follows the image heading or the whole-file heading. The CRC32 is an unsigned number, while the
// other three digests arrive as finished strings.
constexpr const char text_info_digests[] =
    "  CRC32   %08X\n"
    "  MD5     %s\n"
    "  SHA-1   %s\n"
    "  SHA-256 %s\n";
// A right pair adds up to FFFF: checksum 1234 goes with complement EDCB.
constexpr const char text_info_checksum_right[] = "Soma de verificação interna: correta (%04X, complemento %04X)\n";
// The first two values are those stored in the ROM, the third is the one worked out from its
// bytes.
constexpr const char text_info_checksum_wrong[] =
    "Soma de verificação interna: errada (gravada %04X, complemento %04X; calculada %04X)\n";
constexpr const char text_info_checksum_none[] = "Soma de verificação interna: sem cabeçalho interno\n";

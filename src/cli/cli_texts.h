// The command line's own texts: what gmtool prints around the core's
// messages, its usage and the help on each command.
#pragma once

// ---- usage ----

constexpr const char text_cli_usage_title[] = "Uso:\n";
// These capitals are the value and operand placeholders written in command_table.cpp, such as HEX
// for --position and ENDERECO for unpack. A placeholder renamed there has to be renamed here as
// well.
constexpr const char text_cli_usage_footer[] = "HEX, ENDERECO (HiROM) e TAMANHO em hexadecimal.\n";
// Ends in a space and no newline, so that a command's name and operands can follow on the same
// line.
constexpr const char text_cli_help_usage[] = "Uso: gmtool ";
constexpr const char text_cli_help_options[] = "Opções:\n";
// Stands where the option list would be, for commands whose row has GM_NO_OPTIONS, such as unpack
// and apply.
constexpr const char text_cli_help_no_options[] = "Sem opções.\n";

// What each command does, the first line of gmtool help COMMAND.
constexpr const char text_cli_about_extract[] = "Extrai os gráficos da ROM para a pasta arquivos e grava data.xml.";
constexpr const char text_cli_about_insert[] =
    "Comprime os gráficos que data.xml lista e os grava na ROM que ele indica.";
// Both numbers are hexadecimal without a prefix: a TAMANHO of 800 means 2048 bytes.
constexpr const char text_cli_about_unpack[] =
    "Descomprime o fluxo que começa em ENDERECO (HiROM, hexadecimal) da ROM em SAIDA; TAMANHO em hexadecimal.";
constexpr const char text_cli_about_pack[] = "Comprime o arquivo ENTRADA em SAIDA.";
// The range form is two addresses joined by a hyphen. The option values given are stored in
// graficos.ini, so they also shape later exports of the same graphics.
constexpr const char text_cli_about_png[] =
    "Grava imagens/grafico_XXXXXX.png de cada gráfico que data.xml lista (ou só dos nomeados, ou de um intervalo "
    "como c1e391-c1e3ff), cada um na sua configuração; as opções dadas ficam guardadas em graficos.ini para os "
    "gráficos exportados.";
constexpr const char text_cli_about_bin[] =
    "Converte as imagens de volta em arquivos/grafico_XXXXXX.bin, cada uma pelos dados da sua exportação.";
constexpr const char text_cli_about_catalog[] =
    "Grava catalogo.html, a página com todos os gráficos do projeto, cada um com a sua configuração e as suas cores.";
constexpr const char text_cli_about_settings[] =
    "Mostra a configuração guardada em graficos.ini dos gráficos nomeados (ou de todos que têm uma).";
constexpr const char text_cli_about_palette[] =
    "Grava a paleta de FONTE (arquivo de paleta ou estado salvo de emulador) em SAIDA, para editores de imagem.";
constexpr const char text_cli_about_help[] = "Mostra o uso de todos os comandos, ou as opções de um.";
constexpr const char text_cli_about_version[] = "Mostra a versão.";

// One line on each option.
constexpr const char text_cli_option_force[] = "sobrescreve os arquivos gráficos que diferem da extração (editados)";
// The default is spelt out as text, in hexadecimal like the value itself. Changing the real
// default means changing this line by hand. insert and space share it.
constexpr const char text_cli_option_position[] = "posição dos dados comprimidos na ROM (padrão 180000)";
// Also a default written by hand: 10CC8A is 1100938 bytes. Together with the default position it
// describes an area that ends just before 28CC8A.
constexpr const char text_cli_option_max[] = "tamanho máximo dos dados comprimidos (padrão 10CC8A)";
// Shared by insert and release. The note on differing bytes warns that the output cannot be
// compared byte for byte with the dialog's, even when both unpack to the same graphic.
constexpr const char text_cli_option_insert_optimal[] =
    "a menor compressão possível, para gráficos que não cabem (bytes diferentes dos do diálogo)";
constexpr const char text_cli_option_dry_run[] = "comprime e verifica tudo e mostra os tamanhos, sem gravar nada";
constexpr const char text_cli_option_fix_checksum[] = "recalcula o checksum do cabeçalho interno";
constexpr const char text_cli_option_output[] = "grava a ROM modificada em NOVA_ROM; a ROM de data.xml fica intacta";
// The result matches the default search byte for byte and only the time differs, which is what
// sets it apart from --optimal, whose bytes do differ.
constexpr const char text_cli_option_reference[] = "a busca exaustiva (os mesmos bytes, mais lenta)";
constexpr const char text_cli_option_pack_optimal[] = "a menor compressão possível (bytes diferentes dos do diálogo)";
// One row serves both png and bin, so the line has to state both defaults: the stored or standard
// depth for png, the export's own for bin.
constexpr const char text_cli_option_bpp[] =
    "bits por pixel (padrão: o do gráfico em graficos.ini, ou 4; em bin, o da exportação)";
constexpr const char text_cli_option_width[] = "tiles por linha (padrão: o do gráfico em graficos.ini, ou 16)";
constexpr const char text_cli_option_palette[] =
    "paleta de um arquivo (cores do SNES, RGB, ACT, JASC-PAL, RIFF, GIMP, TPL, JSON) ou de um estado salvo "
    "(Snes9x, bsnes, Mesen2, ZSNES, RetroArch)";
// Needed where the length fits more than one reading: a headerless file of 768 bytes is 256
// colours of three components whether those hold 8 or 6 bits.
constexpr const char text_cli_option_palette_format[] =
    "lê um arquivo sem cabeçalho como cores do SNES, RGB de 8 bits ou RGB de 6 bits (VGA), quando o tamanho não decide";
constexpr const char text_cli_option_palette_out_format[] =
    "formato de SAIDA: GIMP, Adobe ACT, JASC-PAL ou cores do SNES (padrão: pela extensão .gpl, .act, .pal, .bin ou .cgr)";
// Its meaning depends on --palette-row: with row 2 at 4 bpp the output holds the 16 colours 32 to
// 47 rather than the whole palette.
constexpr const char text_cli_option_palette_bpp[] = "com --palette-row: grava só essa linha de 2^bpp cores";
constexpr const char text_cli_option_palette_rom[] = "paleta SNES da ROM do projeto, no endereço HiROM";
// Rows count from 0 and their length follows the depth: row 3 starts at colour 48 at 4 bpp but at
// colour 12 at 2 bpp. png, catalog and palette share this line.
constexpr const char text_cli_option_palette_row[] =
    "usa a N-ésima sequência de 2^bpp cores da paleta (padrão: a do gráfico em graficos.ini, ou 0)";
constexpr const char text_cli_option_palette_grey[] = "tons de cinza em vez da paleta do gráfico";
constexpr const char text_cli_option_reset[] = "apaga a configuração dos gráficos nomeados (voltam ao padrão)";

// ---- usage errors and what the commands print ----

// Texts with several counts take the words that agree with each count as
// arguments (counted_lines.h picks them); those with one count come whole,
// in the singular (_one) and the plural.
constexpr const char text_cli_insert_done[] = "ROM gravada: [%s]; %s %x (%u) de %x (%u) %s, %s %x (%u) %s.\n";
// The same amount goes in twice, first for hexadecimal and then for decimal, and both arguments
// must be unsigned long long. The singular also changes the verb, not just the noun.
constexpr const char text_cli_insert_missing_one[] = "Falta %llx (%llu) byte; --optimal comprime mais.\n";
// An amount of 300 reads "Faltam 12c (300) bytes". The hexadecimal carries no 0x here, and the
// decimal in brackets is what tells the two apart.
constexpr const char text_cli_insert_missing[] = "Faltam %llx (%llu) bytes; --optimal comprime mais.\n";
// This pair leaves out the advice to try --optimal, which would be no help to a run that already
// used it. The arguments are those of the pair above.
constexpr const char text_cli_insert_missing_optimal_one[] = "Falta %llx (%llu) byte.\n";
constexpr const char text_cli_insert_missing_optimal[] = "Faltam %llx (%llu) bytes.\n";
// Where insertion's position and maximum came from: the option, data.xml, or the default.
constexpr const char text_cli_settings_used[] = "Posição %x (%s), máximo %x (%s).\n";
// This and the next text fill the %s places of text_cli_settings_used, after the position and
// after the maximum. Each value names its own source, since one may come from an option while the
// other is the default.
constexpr const char text_cli_setting_from_project[] = "data.xml";
constexpr const char text_cli_setting_default[] = "padrão";
// In these pairs both forms take the same arguments in the same order, so a caller may choose the
// format by count and keep one argument list.
constexpr const char text_cli_pictures_written_one[] = "%d imagem gravada em %s.\n";
constexpr const char text_cli_pictures_written[] = "%d imagens gravadas em %s.\n";
constexpr const char text_cli_graphics_written_one[] = "%d arquivo gravado em %s.\n";
constexpr const char text_cli_graphics_written[] = "%d arquivos gravados em %s.\n";
constexpr const char text_cli_catalog_written_one[] = "Catálogo de %d gráfico gravado em %s.\n";
constexpr const char text_cli_catalog_written[] = "Catálogo de %d gráficos gravado em %s.\n";
// The option's name comes first and the rejected value second. Both are strings, so the compiler
// would not notice them swapped.
constexpr const char text_cli_bad_value[] = "Valor inválido para %s: [%s].\n";
constexpr const char text_cli_bad_argument[] = "Argumento inesperado: [%s].\n";
constexpr const char text_cli_missing_arguments[] = "Faltam argumentos.\n";
// The record is padded to six digits so that the columns line up. Each size is passed twice: 2048
// packed into 928 reads "descomprimido 800 (2048)  comprimido 3a0 (928)".
constexpr const char text_cli_dry_run_graphic[] = "%06x  descomprimido %x (%u)  comprimido %x (%u)\n";
// Mixed widths: the total and the last amount are unsigned long long, while the maximum and the
// position are unsigned int. Filled in, it can read "Total comprimido 100 (256) de 200 (512) bytes
// a partir de 180000: sobram 100 (256) bytes."
constexpr const char text_cli_dry_run_total[] = "Total comprimido %llx (%llu) de %x (%u) %s a partir de %x: %s %llx (%llu) %s.\n";
// Here decimal comes before hexadecimal, the reverse of the insertion lines. Each size also brings
// its noun and participle: "c1e391: 2048 bytes (0x800) descomprimidos de 928 bytes (0x3a0)
// comprimidos."
constexpr const char text_cli_unpacked[] = "%06x: %u %s (0x%x) %s de %u %s (0x%x) %s.\n";
// Seven arguments against the nine of the unpack line: there is no leading address, and the second
// size has no participle after it.
constexpr const char text_cli_packed[] = "%u %s (0x%x) %s em %u %s (0x%x).\n";
// The pronoun is masculine because it stands for a file (arquivo). Pictures are feminine and have
// their own pair, text_cli_force_pictures_hint.
constexpr const char text_cli_force_hint_one[] = "Use --force para sobrescrevê-lo.\n";
constexpr const char text_cli_force_hint[] = "Use --force para sobrescrevê-los.\n";
constexpr const char text_cli_extracted_one[] = "%d gráfico gravado em %s; projeto em %s.\n";
constexpr const char text_cli_extracted[] = "%d gráficos gravados em %s; projeto em %s.\n";
// The words of the texts above, singular (_one) and plural.
constexpr const char text_cli_byte[] = "byte";
constexpr const char text_cli_bytes[] = "bytes";
// The participles agree in number with the byte count they stand beside, and each count needs its
// own choice: 1 byte used may leave many over.
constexpr const char text_cli_used_one[] = "usado";
constexpr const char text_cli_used[] = "usados";
constexpr const char text_cli_left_one[] = "sobra";
constexpr const char text_cli_left[] = "sobram";
// Lower case because the word falls inside a sentence; the texts that open with "Falta" or
// "Faltam" spell it out themselves.
constexpr const char text_cli_missing_one[] = "falta";
constexpr const char text_cli_missing[] = "faltam";
constexpr const char text_cli_unpacked_one[] = "descomprimido";
constexpr const char text_cli_unpacked_many[] = "descomprimidos";
constexpr const char text_cli_packed_one[] = "comprimido";
constexpr const char text_cli_packed_many[] = "comprimidos";
constexpr const char text_cli_unknown_command[] = "Comando desconhecido: [%s].\n";
// The first %s is what was typed and the second the suggestion. Command names have their own
// version of this text, since the noun and its gender differ.
constexpr const char text_cli_option_did_you_mean[] = "Opção desconhecida: [%s]. Você quis dizer %s?\n";
constexpr const char text_cli_did_you_mean[] = "Comando desconhecido: [%s]. Você quis dizer %s?\n";

// ---- failures the core did not describe ----

constexpr const char text_unexpected_failure[] = "A operação falhou.";
// Has no newline of its own, so whoever prints it must end the line, as failed() does for the text
// above.
constexpr const char text_unexpected_exception[] = "Erro inesperado: %s.";

// ---- insert --only-changed ----
constexpr const char text_cli_option_only_changed[] =
    "grava só os gráficos que mudaram; os outros ficam como estão, registro e fluxo";
// Refers to --only-changed by name. The dependency has a usage error of its own,
// text_cli_share_needs_changed.
constexpr const char text_cli_option_share_identical[] =
    "com --only-changed: gráficos de bytes idênticos apontam para um só fluxo";
constexpr const char text_cli_about_space[] =
    "Mostra onde estão os dados da ROM: os fluxos de cada entrada, os trechos livres da área de dados e os totais.";
constexpr const char text_cli_share_needs_changed[] = "--share-identical só vale com --only-changed.\n";
constexpr const char text_cli_from_needs_patch[] = "--from só vale com --patch.\n";
// This and the next three are the values for the "how" place of text_cli_changed_graphic. They
// stand in the middle of a line, hence no capital and no full stop.
constexpr const char text_cli_changed_in_place[] = "no próprio lugar";
constexpr const char text_cli_changed_in_free[] = "em espaço livre";
constexpr const char text_cli_changed_shared[] = "compartilhado";
// Covers a record whose graphic is the same but whose stream now lies elsewhere, so its line shows
// two different pointers although the data did not change.
constexpr const char text_cli_changed_moved[] = "sem mudança, movido";
// record, how, old pointer, new pointer, old packed size twice, new packed size twice
constexpr const char text_cli_changed_graphic[] = "%06x  %s  %06x -> %06x  comprimido %x (%u) -> %x (%u)\n";
// graphics written, unchanged; "Gravado"/"Gravados", all bytes twice, "byte"/"bytes"; data twice;
// pointers, "ponteiro"/"ponteiros"; free twice, "byte"/"bytes"
constexpr const char text_cli_changed_totals[] =
    "Gráficos gravados: %d; sem mudança: %d. %s %llx (%llu) %s: %llx (%llu) de dados e %d %s "
    "de 3 bytes. Livres na área de dados: %llx (%llu) %s.\n";
// Opens a sentence within text_cli_changed_totals, hence the capital. It agrees with the total of
// bytes written, not with the number of graphics.
constexpr const char text_cli_written_one[] = "Gravado";
constexpr const char text_cli_written[] = "Gravados";
constexpr const char text_cli_pointer[] = "ponteiro";
constexpr const char text_cli_pointers[] = "ponteiros";
constexpr const char text_cli_changed_written[] = "ROM gravada: [%s].\n";
// Takes a second path, the backup's. The plain form above is needed when no earlier ROM was kept,
// or the line would name a file that is not there.
constexpr const char text_cli_changed_written_backup[] = "ROM gravada: [%s] (a anterior ficou em [%s]).\n";

// ---- space ----
constexpr const char text_cli_space_head[] =
    "ROM [%s]: imagem de %llx (%llu) bytes; área de dados %06llx-%06llx, %llx (%llu) bytes (posições na imagem).\n";
constexpr const char text_cli_space_in_area[] = "Fluxos na área de dados:\n";
constexpr const char text_cli_space_outside_area[] = "Fluxos fora da área de dados:\n";
constexpr const char text_cli_space_free[] = "Livres na área de dados:\n";
// Takes the place of the list under a heading when there is nothing to show. The two leading
// spaces match the indentation of the extent lines.
constexpr const char text_cli_space_none[] = "  (nenhum)\n";
// first byte, last byte, size twice, then the records
constexpr const char text_cli_space_extent[] = "  %06llx-%06llx  %6llx (%llu) bytes";
// Appended once for each record after an extent, which ends without a newline. A shared stream can
// read "  180000-1803ff     400 (1024) bytes c1e391 c1e394"; the last address is inclusive, so the
// size is their difference plus one.
constexpr const char text_cli_space_record[] = " %06x";
// Has no singular form, so it suits streams that two or more entries point to. Like the damage
// mark below, it continues the extent's line and leaves the newline to the caller.
constexpr const char text_cli_space_shared[] = "  (um fluxo de %d entradas)";
constexpr const char text_cli_space_damaged[] = "  (danificado)";
// Four amounts, each given twice as unsigned long long, and then the number of free stretches as
// an int. Reserved bytes have their own figure, so they are counted neither as streams nor as
// free.
constexpr const char text_cli_space_totals[] =
    "Total: fluxos na imagem %llx (%llu) bytes; na área de dados %llx (%llu) bytes de fluxos, %llx (%llu) "
    "reservados (tabela, cabeçalho, vetores) e %llx (%llu) livres em %d trechos.\n";

// ---- patches and a ROM's facts ----

constexpr const char text_cli_patch_written[] = "Patch %s gravado: [%s], %llu bytes.\n";
// %-10s pads the label to ten columns, the length of "Resultado:" and "ROM limpa:", so that the
// CRC32 values line up; "Origem:" gets three spaces. A longer label would push its line to the
// right. %08X keeps leading zeros: 1234 shows as 00001234.
constexpr const char text_cli_patch_digests[] = "%-10s CRC32 %08X  SHA-1 %s  (%llu bytes)\n";
constexpr const char text_cli_patch_source[] = "Origem:";
constexpr const char text_cli_patch_result[] = "Resultado:";
// Raised when the name and the chosen format disagree: the first %s is the output path, the second
// the format or option it clashes with.
constexpr const char text_cli_palette_format_clash[] = "A paleta [%s] tem a extensão de outro formato que %s.\n";
// source, what it was, colours and their word, output, format written
constexpr const char text_cli_palette_written[] = "Paleta de [%s] (%s, %lu %s) gravada em [%s] (%s).\n";
// The word goes right after the count in text_cli_palette_written, whose count is an unsigned
// long.
constexpr const char text_cli_colour_word_one[] = "cor";
constexpr const char text_cli_colour_word[] = "cores";
constexpr const char text_cli_patch_format_clash[] = "O patch [%s] tem a extensão de outro formato que %s.\n";
constexpr const char text_cli_applied[] = "Patch %s aplicado: [%s] gravado, %llu bytes, CRC32 %08X.\n";
// The usual sizes are multiples of 32768 bytes, with or without 512 more: 1048576 and 1049088 both
// pass. For other lengths a copier header cannot be told from the size, so the bytes are taken as
// they stand.
constexpr const char text_cli_odd_size[] =
    "Aviso: [%s] tem tamanho fora do padrão (nem bancos inteiros de 32 KiB nem 512 bytes a mais): o patch o "
    "toma como está, sem cabeçalho de copiadora.\n";
constexpr const char text_cli_header_restored[] = "O cabeçalho de copiadora da ROM foi mantido na saída.\n";
// Of the two ROM paths at the end, the first is the one the patch starts from and the second the
// one left untouched. Swapping them still compiles and says the opposite.
constexpr const char text_cli_insert_patch_written[] =
    "Patch %s gravado: [%s], %llu bytes, a partir da ROM original [%s]; a ROM [%s] não foi alterada.\n";
// The altered ROM comes first and the project's original second. It tells the user that the patch
// does not start from the file named in data.xml.
constexpr const char text_cli_patch_from_clean[] =
    "A ROM [%s] foi alterada por inserções; o patch parte da ROM original do projeto, [%s].\n";
constexpr const char text_cli_nothing_changed[] = "Nada mudou: a ROM [%s] já tem esses bytes; nada foi gravado.\n";
constexpr const char text_cli_from_hint[] = "Use --from ROM para indicar a ROM original.\n";
// The file given is checked by its SHA-1, so --from supplies another copy of the same original and
// not a different base for the patch.
constexpr const char text_cli_option_from[] =
    "com --patch: a ROM original de que o patch parte, em vez da que o projeto guarda (conferida pelo SHA-1)";


// The formats named match the rows of patch_options. A format added there needs a mention here.
constexpr const char text_cli_about_patch[] =
    "Grava em PATCH as diferenças de ORIGINAL para MODIFICADA: BPS (recomendado), UPS ou IPS, pela opção ou pela extensão.";
// Reads one format more than the patch command writes: xdelta can be applied but has no option in
// patch_options.
constexpr const char text_cli_about_apply[] =
    "Aplica um patch BPS, UPS, IPS ou xdelta (VCDIFF) à ROM e grava o resultado em SAIDA.";
constexpr const char text_cli_about_info[] =
    "Mostra o título interno, o cabeçalho de copiadora, os tamanhos, CRC32, MD5, SHA-1 e SHA-256 e a soma de verificação da ROM; "
    "de um patch, o formato, os tamanhos e CRC32 da ROM de origem e do resultado e os metadados.";
// The default folder name is built from NOME and VERSAO, the placeholders of release's --name and
// --version. It contains spaces and brackets, so it needs quoting in a shell.
constexpr const char text_cli_about_release[] =
    "Prepara o lançamento na PASTA (por padrão \"NOME (PT-BR) vVERSAO\", ao lado de data.xml): o patch BPS da ROM "
    "limpa para o resultado da inserção, o LEIAME com os hashes da ROM necessária e a página que aplica o patch no "
    "navegador.";
constexpr const char text_cli_option_release_name[] = "o nome do lançamento (lembrado no projeto, em lancamento.txt)";
constexpr const char text_cli_option_release_version[] = "a versão do lançamento, como 1.0 (lembrada no projeto)";
constexpr const char text_cli_option_release_authors[] = "os autores, como aparecem no LEIAME e no patch (lembrados no projeto)";
// IPS stores offsets in three bytes, so it reaches 2^24 = 16777216 bytes, which is the 16 MiB
// named here and in the line for --ips of patch.
constexpr const char text_cli_option_release_ips[] = "grava também um patch IPS (quando o resultado cabe em 16 MiB)";
constexpr const char text_cli_option_release_force[] = "grava numa pasta que já tem outros arquivos (eles ficam como estão)";
// Separate from insert's text for --from because release always makes a patch, so there is no
// --patch to depend on.
constexpr const char text_cli_option_release_from[] =
    "a ROM original de onde o patch parte, em vez da cópia que o projeto guarda (conferida pelos hashes)";
constexpr const char text_cli_release_written[] = "Lançamento gravado na pasta [%s]: %s.\n";
constexpr const char text_cli_release_clean[] = "ROM limpa:";
// BPS is the fallback for any ending other than .ups or .ips. The ROM itself is not written in
// this mode.
constexpr const char text_cli_option_patch[] =
    "grava, em vez da ROM, um patch da ROM original do projeto para o resultado (BPS; UPS ou IPS se PATCH terminar "
    "em .ups ou .ips)";
constexpr const char text_cli_option_bps[] = "grava um patch BPS (o padrão; serve para ROMs com e sem cabeçalho)";
constexpr const char text_cli_option_ips[] = "grava um patch IPS (sem somas de verificação; até 16 MiB)";
constexpr const char text_cli_about_combine[] =
    "Aplica à ROM LIMPA patches feitos sobre ela (ou um sobre o outro) e grava a combinação em SAIDA; se dois "
    "mudam os mesmos bytes de formas diferentes, não grava nada e diz onde.";
constexpr const char text_cli_option_combine_patch[] =
    "grava em SAIDA um patch da ROM LIMPA para a combinação (BPS; UPS ou IPS se SAIDA terminar em .ups ou .ips)";
constexpr const char text_cli_combine_order[] = "Ordem usada: %s.\n";
// The pieces that fill the single %s of text_cli_combine_order bring their own brackets. This one
// is for a patch made on the clean ROM, the next for one made on top of another patch, whose name
// is the second argument.
constexpr const char text_cli_combine_step[] = "[%s]";
constexpr const char text_cli_combine_step_on[] = "[%s] (sobre [%s])";
// The count is written into the text, so this form takes three arguments and the plural four. They
// cannot share one argument list as the pairs with %d in both forms do.
constexpr const char text_cli_combine_written_one[] =
    "ROM combinada gravada: [%s], %llu bytes, CRC32 %08X; 1 byte difere da ROM limpa.\n";
constexpr const char text_cli_combine_written[] =
    "ROM combinada gravada: [%s], %llu bytes, CRC32 %08X; %llu bytes diferem da ROM limpa.\n";
// Two sizes of the same type: the first is the patch file's, the second the combined ROM's, and
// the CRC32 belongs to the combined ROM.
constexpr const char text_cli_combine_patch_written[] =
    "Patch %s gravado: [%s], %llu bytes, da ROM limpa para a combinação (%llu bytes, CRC32 %08X).\n";
constexpr const char text_cli_option_ups[] = "grava um patch UPS (somas de verificação como o BPS, sem cópias de outros lugares)";
// ---- insert: backup, lengths, the ROM's place, the checksum ----

constexpr const char text_cli_option_rom[] = "a ROM a ler e gravar, em vez da que data.xml indica";
constexpr const char text_cli_option_no_backup[] = "não guarda a ROM anterior em ROM.bak";
// Without it the length declared in the record is expected to match the file. The warning is there
// because the tool can change the record but not the memory the game sets aside.
constexpr const char text_cli_option_resize[] =
    "grava no registro o tamanho novo de um arquivo maior ou menor (o jogo precisa ter espaço)";
// The arguments of text_cli_insert_done with the backup's path put in second place, twelve instead
// of eleven.
constexpr const char text_cli_insert_done_backup[] =
    "ROM gravada: [%s] (a anterior ficou em [%s]); %s %x (%u) de %x (%u) %s, %s %x (%u) %s.\n";
// The order is record, new size, old size, path. The noun agrees with the new size, so this form
// fits a graphic that grows to 1 byte from 0.
constexpr const char text_cli_resized_larger_one[] =
    "Aviso: o registro %06x passa a declarar %u byte em vez de %u ([%s]); o jogo precisa ter espaço para um "
    "gráfico maior.\n";
constexpr const char text_cli_resized_larger[] =
    "Aviso: o registro %06x passa a declarar %u bytes em vez de %u ([%s]); o jogo precisa ter espaço para um "
    "gráfico maior.\n";
// Shrinking leaves out the warning about room, since a smaller graphic fits where the larger one
// did: "passa a declarar 1024 bytes em vez de 2048" uses the plural form below.
constexpr const char text_cli_resized_smaller_one[] =
    "Aviso: o registro %06x passa a declarar %u byte em vez de %u ([%s]).\n";
constexpr const char text_cli_resized_smaller[] = "Aviso: o registro %06x passa a declarar %u bytes em vez de %u ([%s]).\n";
constexpr const char text_cli_resize_hint[] =
    "Use --resize para gravar o tamanho do arquivo no registro (o jogo precisa ter espaço para ele).\n";
constexpr const char text_cli_rom_hint[] = "Use --rom CAMINHO para indicar onde está a ROM.\n";
constexpr const char text_cli_checksum_hint[] =
    "Aviso: o checksum do cabeçalho interno não confere mais; use --fix-checksum para corrigi-lo.\n";

// ---- pictures ----

constexpr const char text_cli_option_png_force[] =
    "sobrescreve as imagens que diferem da exportação (editadas e ainda não importadas)";
// Feminine, for a picture (imagem); the hint for graphic files ends in the masculine pronoun.
constexpr const char text_cli_force_pictures_hint_one[] = "Use --force para sobrescrevê-la.\n";
constexpr const char text_cli_force_pictures_hint[] = "Use --force para sobrescrevê-las.\n";
constexpr const char text_cli_option_bin_force[] =
    "sobrescreve arquivos gráficos que mudaram desde que a ferramenta os gravou (editados fora dela)";
constexpr const char text_cli_option_catalog_force[] =
    "sobrescreve um catalogo.html que mudou desde que a ferramenta o gravou";
constexpr const char text_cli_option_bin_resize[] =
    "aceita imagens com mais ou menos linhas de tiles que a exportação (o gráfico muda de tamanho)";
// A change of size passes through two commands: bin --resize accepts the picture, then insert
// --resize writes the new length into the record. Doing the first alone leaves the record with the
// old size.
constexpr const char text_cli_resized_by_picture[] =
    "Aviso: [%s] muda de tamanho com a sua imagem; insira com --resize, e o jogo precisa ter espaço para ele.\n";
// Without the export's data there is nothing to compare the picture's palette with. If an editor
// reordered the colours, the pixel values would point to other colours than before, hence the
// warning.
constexpr const char text_cli_colour_order_unchecked[] =
    "Aviso: [%s] não traz os dados da exportação: os valores dos pixels foram tomados como números de cor, "
    "sem conferir a ordem das cores.\n";
constexpr const char text_cli_without_preview[] =
    "Aviso: [%s] é grande demais para a prévia; o catálogo o lista sem ela.\n";
// The 1 is part of the text, so this form takes just the list of names, while the plural takes the
// count first and then the list.
constexpr const char text_cli_unlisted_settings_one[] =
    "Aviso: graficos.ini guarda a configuração de 1 gráfico que data.xml não lista (mantida): %s.\n";
constexpr const char text_cli_unlisted_settings[] =
    "Aviso: graficos.ini guarda a configuração de %d gráficos que data.xml não lista (mantidas): %s.\n";
constexpr const char text_cli_reset_needs_graphics[] = "--reset precisa dos gráficos cuja configuração apagar.\n";
// Unlike the pair above, the singular keeps its %d, so both forms take the count and then the
// file.
constexpr const char text_cli_settings_dropped_one[] = "Configuração de %d gráfico apagada de %s.\n";
constexpr const char text_cli_settings_dropped[] = "Configuração de %d gráficos apagada de %s.\n";
constexpr const char text_cli_no_settings[] = "Nenhum gráfico tem configuração em graficos.ini.\n";
constexpr const char text_cli_settings_line[] = "%s: %s\n";
// For a graphic named by the user that has nothing stored: the second %s shows the settings that
// apply instead.
constexpr const char text_cli_settings_default_line[] = "%s: sem configuração (padrão: %s)\n";
constexpr const char text_cli_settings_unlisted_line[] = "%s: %s (não está em data.xml)\n";
// Tells how far a run of several files got before the error, since those files stay on disk.
constexpr const char text_cli_written_before_failure_one[] = "%d arquivo já tinha sido gravado antes do erro.\n";
constexpr const char text_cli_written_before_failure[] = "%d arquivos já tinham sido gravados antes do erro.\n";

// ---- screens ----

constexpr const char text_cli_option_tiles[] = "exporta o gráfico de mapa como a tela que ele monta com os tiles do gráfico T";
// 64 suits maps two screens wide, at 32 entries of 8 pixels to a screen. The row in png_options
// accepts 1 to 256.
constexpr const char text_cli_option_map_width[] = "entradas por linha do mapa (padrão 32; 64 em mapas largos)";
// It is subtracted from the map's tile numbers: with a base of 256, the entry 261 shows tile 5 of
// T.
constexpr const char text_cli_option_tile_base[] = "o número que o mapa dá ao primeiro tile de T (padrão 0)";
constexpr const char text_cli_option_row_colours[] = "cores por linha de paleta (padrão 2^bpp)";
// Added to the index of each row: with base 32 and 4 colours a row, colour 2 of row 1 is palette
// entry 32 + 4 + 2 = 38.
constexpr const char text_cli_option_base_colour[] = "índice na paleta da cor 0 da linha 0 (fundos de 2 bpp; padrão 0)";
constexpr const char text_cli_option_layout[] = "um arranjo escrito à mão (texto) em vez de um gráfico de mapa";
constexpr const char text_cli_option_map_file[] = "um arquivo de mapa que não é gráfico do projeto";
constexpr const char text_cli_option_map_rom[] = "um mapa na ROM do projeto: endereço HiROM e tamanho em bytes (hex)";
// By default an import keeps the map as it is. This option lets both parts change, so the tile
// graphic and the map are written together and need to be kept together.
constexpr const char text_cli_option_retile[] =
    "pode mudar o mapa: usa tiles iguais (também espelhados) e grava tiles novos; grava os tiles e o mapa";
constexpr const char text_cli_option_tile_room[] = "com --retile, no máximo N tiles no gráfico de tiles";
// The %s here and in the next text is the option that was given without the one it depends on.
constexpr const char text_cli_screen_needs_tiles[] = "%s precisa de --tiles.\n";
constexpr const char text_cli_screen_needs_retile[] = "%s precisa de --retile.\n";
constexpr const char text_cli_retile_without_screens[] =
    "Aviso: --retile não se aplicou: nenhuma das imagens importadas é uma tela.\n";
// The three options replace the map graphic, so a graphic named beside them has another role: it
// is the one the screen's settings are stored under.
constexpr const char text_cli_screen_one_map[] =
    "Uma tela é de um só gráfico: nomeie o gráfico de mapa, ou, com --layout, --map-file ou --map-rom, no máximo "
    "um gráfico, o que guarda a tela (sem ele, o de tiles).\n";
constexpr const char text_cli_screen_no_option[] =
    "%s não se aplica a uma tela: cada célula tem sua linha de paleta, e o mapa dá a largura.\n";
// The count is fixed in the text, so this form takes the path and the list of cells; the plural
// has the count between them.
constexpr const char text_cli_screen_placeholders_one[] =
    "Aviso: [%s]: 1 célula aponta para fora do gráfico de tiles e aparece marcada: %s.\n";
constexpr const char text_cli_screen_placeholders[] =
    "Aviso: [%s]: %d células apontam para fora do gráfico de tiles e aparecem marcadas: %s.\n";
// The old count comes before the new one, both unsigned long. The tile graphic grew, so its record
// needs insert --resize.
constexpr const char text_cli_screen_grown[] =
    "Aviso: [%s] passou de %lu para %lu tiles; insira com --resize (o jogo precisa ter espaço para eles).\n";

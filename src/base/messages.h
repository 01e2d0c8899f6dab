// Every text the system shows or prints, in one place, and the shared message
// mechanism through which a failing operation hands its text to the front end.
// Sources are UTF-8; the Windows build turns the literals into Windows-1252.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// ---- shared message mechanism ----

extern char error_text[256];   // at most 255 characters, zero-terminated
extern bool error_pending;     // error_text holds a message not shown yet

// Formats into error_text (safely truncated to 255 bytes, never splitting a
// UTF-8 sequence in the native build) and sets error_pending. Always returns 1,
// so a failing operation can `return report_failure(...)`.
int report_failure(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Takes the pending message: error_text when error_pending is set (and clears
// the flag), otherwise an empty text.
const char* take_pending_message();

// Clears error_text and error_pending.
void clear_failure();

// Formats like snprintf but never splits a multi-byte UTF-8 sequence when it
// truncates (native build); returns the length written.
size_t format_truncated(char* out, size_t capacity, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// ---- the dialog ----
// The buttons' and labels' texts are the resource script's (src/win32/gmtools.rc).

constexpr const char text_dialog_caption[] = "SNES Grendix & Molta tools - v 1.0";
constexpr const char text_message_caption[] = "Atenção!";
constexpr const char text_chooser_title[] = "Selecione um arquivo";
constexpr const char text_chooser_filter_name[] = "SNES ROM (*.smc,*.sfc)";
constexpr const char text_chooser_filter_patterns[] = "*.smc;*.sfc";
constexpr const char text_default_position[] = "180000";
constexpr const char text_default_max_size[] = "10CC8A";

constexpr const char text_read_error[] = "Erro de Leitura.";
// Line feed then carriage return, in that order, as the dialog has always shown it.
constexpr const char text_wrong_game[] = "A ROM não aparenta ser do jogo esperado.\n\rROM ID encontrado: [%s]";
constexpr const char text_compress_success[] = "Arquivos comprimidos com sucesso!";

// ---- diagnostics on standard output ----

constexpr const char text_open_failed_line[] = "Erro ao abrir arquivo [%s]\n";
constexpr const char text_invalid_rom_line[] = "Rom inválida!";          // through puts
constexpr const char text_write_failed_line[] = "Erro de escrita de %s\n";
constexpr const char text_read_failed_line[] = "Erro de leitura de [%s]\n";
constexpr const char text_compress_error_line[] = "Erro de compressão: %d\n";
constexpr const char text_rom_has_header_line[] = "Rom com Header";        // through puts

// ---- insertion ----

constexpr const char text_insufficient[] = "Compressão insuficiente.";
constexpr const char text_rom_not_found[] = "Rom [%s] não encontrada.";
constexpr const char text_write_error[] = "Erro de escrita.";

// ---- insertion safety ----

constexpr const char text_rom_read_only[] = "A ROM [%s] não pode ser gravada: o arquivo é somente leitura.";
constexpr const char text_rom_not_regular[] = "Rom [%s] não é um arquivo comum.";
constexpr const char text_rom_unreadable[] = "Erro de leitura da Rom [%s].";
constexpr const char text_rom_too_large[] = "Rom [%s] grande demais (mais de %u bytes).";
constexpr const char text_insert_wrong_game[] = "A ROM [%s] não aparenta ser do jogo esperado. ROM ID encontrado: [%s]";
constexpr const char text_output_read_only[] = "O arquivo de saída [%s] não pode ser gravado: é somente leitura.";
constexpr const char text_output_rom_not_regular[] = "O arquivo de saída [%s] não é um arquivo comum.";
constexpr const char text_output_is_source[] = "O arquivo de saída [%s] é a própria ROM de origem [%s].";
constexpr const char text_no_temporary_file[] =
    "Não foi possível criar o arquivo temporário [%s] na pasta do arquivo a gravar; nada foi gravado.";
constexpr const char text_temporary_write_failed[] = "Erro de escrita do arquivo temporário [%s]; nada foi alterado.";
constexpr const char text_replace_failed[] = "Não foi possível substituir [%s] pelo arquivo novo; ele ficou como estava.";
constexpr const char text_project_number_too_large[] = "Arquivo data.xml: o valor de %s [%s] não cabe em 32 bits.";
constexpr const char text_data_over_table[] =
    "Os dados comprimidos (%06x a %06x) cobririam o registro %06x da tabela de gráficos.";
constexpr const char text_data_over_header[] =
    "Os dados comprimidos (%06x a %06x) cobririam o cabeçalho interno ou os vetores da ROM (%06x a %06x).";
constexpr const char text_record_in_data[] = "O registro %06x de data.xml fica dentro dos dados comprimidos (%06x a %06x).";
constexpr const char text_record_over_header[] =
    "O registro %06x de data.xml cobriria o cabeçalho interno ou os vetores da ROM (%06x a %06x).";
constexpr const char text_record_across_table[] =
    "O registro %06x de data.xml corta registros da tabela de gráficos (c1e391 a c1ea80, de 5 em 5 bytes).";
constexpr const char text_records_overlap[] = "Os registros %06x e %06x de data.xml se sobrepõem.";
constexpr const char text_record_twice[] = "O registro %06x aparece mais de uma vez em data.xml.";
constexpr const char text_unlisted_record_in_data[] =
    "O registro %06x da tabela, que data.xml não lista, aponta para %06x, dentro dos dados comprimidos "
    "(%06x a %06x): seu gráfico seria destruído.";
constexpr const char text_cli_insert_done[] = "ROM gravada: [%s]; usados %x (%u) de %x (%u) bytes, sobram %x (%u) bytes.\n";
constexpr const char text_cli_insert_missing[] = "Faltam %llx (%llu) bytes; --optimal comprime mais.\n";
constexpr const char text_cli_insert_missing_optimal[] = "Faltam %llx (%llu) bytes.\n";
constexpr const char text_cli_position_overruled[] =
    "Aviso: --position %x não vale; a posição usada é %x (%u), de compressed_data_position em data.xml.\n";
constexpr const char text_cli_max_overruled[] =
    "Aviso: --max %x não vale; o tamanho máximo usado é %x (%u), de max_compressed_size em data.xml.\n";

// ---- failures the tool reports beyond the original texts ----

constexpr const char text_project_missing[] = "Arquivo data.xml não encontrado.";
constexpr const char text_project_malformed[] = "Arquivo data.xml inválido: %s (posição %ld).";
constexpr const char text_project_no_game[] = "Arquivo data.xml sem o elemento game.";
constexpr const char text_project_no_attribute[] = "Arquivo data.xml: atributo %s ausente.";
constexpr const char text_project_entry_without_pointer[] = "Arquivo data.xml: a entrada %d não tem o atributo pointer.";
constexpr const char text_project_write_failed[] = "Erro ao gravar data.xml.";
constexpr const char text_bad_pointer_text[] = "Ponteiro inválido em data.xml: [%s].";
constexpr const char text_pointer_outside_rom[] = "Ponteiro %06x fora da ROM.";
constexpr const char text_graphic_unreadable[] = "Erro de leitura de [%s].";
constexpr const char text_graphic_empty[] = "Arquivo vazio: [%s].";
constexpr const char text_graphic_write_failed[] = "Erro de escrita de %s.";
constexpr const char text_past_hirom_space[] = "Os dados comprimidos passariam do fim do espaço HiROM (0x400000).";
constexpr const char text_damaged_graphic[] = "Gráfico danificado na entrada %06x.";
constexpr const char text_graphic_pointer_outside[] = "A entrada %06x aponta para fora da ROM.";
constexpr const char text_table_outside[] = "A tabela de gráficos está fora da ROM (entrada %06x).";
constexpr const char text_no_memory[] = "Memória insuficiente.";
constexpr const char text_no_rom_loaded[] = "Nenhuma ROM carregada.";
constexpr const char text_project_unreadable[] = "Erro de leitura de data.xml.";
constexpr const char text_project_too_deep[] = "Arquivo data.xml inválido: elementos aninhados demais (posição %ld).";
constexpr const char text_checksum_no_header[] = "Checksum não corrigido: a ROM não tem cabeçalho interno.";
constexpr const char text_address_outside_rom[] = "Endereço %06x fora da ROM.";
constexpr const char text_damaged_stream[] = "Dados comprimidos danificados em %06x.";

// ---- pictures ----

constexpr const char text_picture_not_png[] = "[%s] não é um arquivo PNG.";
constexpr const char text_picture_damaged[] = "[%s]: PNG danificado (%s).";
constexpr const char text_picture_too_large[] = "[%s]: imagem grande demais (%ux%u pixels).";
constexpr const char text_picture_encode_failed[] = "Erro ao gerar a imagem de [%s] (%s).";
constexpr const char text_picture_needs_depth[] = "[%s] não traz os dados da exportação: informe --bpp.";
constexpr const char text_picture_bad_record[] = "[%s]: os dados da exportação (texto gmtools) estão danificados.";
constexpr const char text_picture_other_graphic[] = "[%s]: a imagem é do gráfico %s, não deste.";
constexpr const char text_picture_depth_differs[] = "[%s]: a imagem foi exportada com %d bpp, não %d.";
constexpr const char text_picture_size_differs[] = "[%s]: a imagem tem %ux%u pixels; a exportação tinha %ux%u.";
constexpr const char text_picture_not_tiles[] = "[%s]: %ux%u pixels não formam tiles de 8x8.";
constexpr const char text_picture_value_out_of_range[] = "[%s]: pixel (%u, %u) com valor %u, fora de %d bpp.";
constexpr const char text_picture_index_outside_palette[] = "[%s]: pixel (%u, %u) com o índice %u, além da paleta da imagem.";
constexpr const char text_picture_colour_not_in_palette[] = "[%s]: pixel (%u, %u) com a cor #%s, que não está na paleta exportada.";
constexpr const char text_picture_colour_ambiguous[] = "[%s]: pixel (%u, %u) com a cor #%s, que a paleta exportada tem mais de uma vez.";
constexpr const char text_picture_past_last_tile[] = "[%s]: pixel (%u, %u) fica além do último tile e deve ter a cor 0.";
constexpr const char text_picture_not_listed[] = "Gráfico [%s] não está em data.xml.";
constexpr const char text_picture_folder_failed[] = "Erro ao criar a pasta %s.";
constexpr const char text_palette_odd_length[] = "Paleta [%s] com %ld bytes: cada cor tem 2 bytes.";
constexpr const char text_palette_too_short[] = "Paleta [%s] curta demais: a linha %d de %d cores precisa de %ld bytes, há %ld.";
constexpr const char text_palette_outside_rom[] = "Paleta em %06x fora da ROM: a linha %d de %d cores passa do fim.";
constexpr const char text_catalog_title[] = "Catálogo de gráficos";
constexpr const char text_catalog_filter_label[] = "Filtrar por nome ou endereço:";
constexpr const char text_catalog_count_template[] = "{n} de {t} gráficos";
constexpr const char text_catalog_file_column[] = "Arquivo";
constexpr const char text_catalog_record_column[] = "Registro";
constexpr const char text_catalog_rom_address_column[] = "Endereço na ROM";
constexpr const char text_catalog_unpacked_column[] = "Descomprimido";
constexpr const char text_catalog_packed_column[] = "Comprimido";
constexpr const char text_catalog_unknown[] = "?";
constexpr const char text_cli_pictures_written[] = "%d imagens gravadas em %s.\n";
constexpr const char text_cli_graphics_written[] = "%d arquivos gravados em %s.\n";
constexpr const char text_cli_catalog_written[] = "Catálogo de %d gráficos gravado em %s.\n";

// ---- the command line ----

constexpr const char text_cli_usage[] =
    "Uso:\n"
    "  gmtool extract [--force] ROM\n"
    "  gmtool insert [--position HEX] [--max HEX] [--optimal] [--dry-run] [--fix-checksum] [--output NOVA_ROM]\n"
    "                [--only-changed [--share-identical]]\n"
    "  gmtool space [--position HEX] [--max HEX]\n"
    "  gmtool unpack ROM ENDERECO TAMANHO SAIDA\n"
    "  gmtool pack [--reference|--optimal] ENTRADA SAIDA\n"
    "  gmtool png [--bpp 2|4|8] [--width TILES] [--palette ARQUIVO | --palette-rom ENDERECO] [--palette-row N] [GRAFICO...]\n"
    "  gmtool bin [--bpp 2|4|8] [GRAFICO...]\n"
    "  gmtool catalog [--palette ARQUIVO | --palette-rom ENDERECO] [--palette-row N]\n"
    "  gmtool help | --help | -h\n"
    "  gmtool --version\n"
    "HEX, ENDERECO (HiROM) e TAMANHO em hexadecimal.\n";
constexpr const char text_cli_bad_value[] = "Valor inválido para %s: [%s].\n";
constexpr const char text_cli_bad_argument[] = "Argumento inesperado: [%s].\n";
constexpr const char text_cli_missing_arguments[] = "Faltam argumentos.\n";
constexpr const char text_cli_dry_run_graphic[] = "%06x  descomprimido %x (%u)  comprimido %x (%u)\n";
constexpr const char text_cli_dry_run_room_left[] =
    "Total comprimido %llx (%llu) de %x (%u) bytes a partir de %x: sobram %llx (%llu) bytes.\n";
constexpr const char text_cli_dry_run_missing[] =
    "Total comprimido %llx (%llu) de %x (%u) bytes a partir de %x: faltam %llx (%llu) bytes.\n";
constexpr const char text_cli_unpacked[] = "%06x: %u bytes (0x%x) descomprimidos de %u bytes (0x%x) comprimidos.\n";
constexpr const char text_cli_packed[] = "%u bytes (0x%x) comprimidos em %u bytes (0x%x).\n";

// ---- inputs and files ----

// The message of a failed whole-file read or write: a format with one %s for
// the path (or none, for no memory).
enum file_status : int;
const char* file_status_text(file_status status);
// report_failure with the status's text for path. Returns 1.
int report_file_failure(file_status status, const char* path);

// Diagnostic lines for standard output. They go through one writer so that a
// front end can put them out its own way (gmtool on a Windows console); by
// default they are written to stdout as they are.
// vsnprintf into a text of any length (empty when the format cannot be used).
std::string format_whole(const char* format, va_list args);

void print_diagnostic(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
using diagnostic_writer = void (*)(const char* text);
void set_diagnostic_writer(diagnostic_writer writer);  // null: stdout again

constexpr const char text_file_not_regular[] = "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [%s].";
constexpr const char text_file_too_large[] = "Arquivo grande demais: [%s].";
#if defined(_WIN32)
constexpr const char text_path_too_long[] = "Caminho longo demais (o Windows aceita até 259 caracteres): [%s].";
#else
constexpr const char text_path_too_long[] = "Caminho longo demais: [%s].";
#endif
constexpr const char text_output_is_rom[] = "Nada foi gravado: a saída seria a própria ROM lida: [%s].";
constexpr const char text_output_is_input[] = "Nada foi gravado: a saída seria o próprio arquivo de entrada: [%s].";
constexpr const char text_output_not_regular[] = "Nada foi gravado: a saída não é um arquivo comum: [%s].";
constexpr const char text_graphics_folder_blocked[] = "Nada foi gravado: [%s] existe e não é uma pasta.";
// How many, then the first few names.
constexpr const char text_edited_graphic[] =
    "Nada foi gravado: 1 arquivo gráfico difere do que a extração gravaria (editado?): %s.";
constexpr const char text_edited_graphics[] =
    "Nada foi gravado: %d arquivos gráficos diferem do que a extração gravaria (editados?): %s.";
constexpr const char text_edited_graphics_more[] = "%s e mais %d";
constexpr const char text_unexpected_failure[] = "A operação falhou.";
constexpr const char text_unexpected_exception[] = "Erro inesperado: %s.";
constexpr const char text_cli_force_hint[] = "Use --force para sobrescrevê-los.\n";
constexpr const char text_cli_extracted[] = "%d gráficos gravados em %s; projeto em %s.\n";
constexpr const char text_cli_unknown_command[] = "Comando desconhecido: [%s].\n";
constexpr const char text_cli_did_you_mean[] = "Comando desconhecido: [%s]. Você quis dizer %s?\n";

// The texts several families of jobs share: reading the ROM, and the outputs
// that may not be written.
#pragma once

// Holds the messages as printf formats, some without placeholders, for the reporting functions.
// The arguments of a call must match the placeholders in number, order and type, so a changed
// placeholder means changing the calls that use it. Paths stand in square brackets, which shows
// where they begin and end. A text that says nothing was written is true only if its job reports
// it before its first write.
constexpr const char text_read_error[] = "Erro de Leitura.";
// Line feed then carriage return, in that order, as the dialog has always shown it.
constexpr const char text_wrong_game[] = "A ROM não aparenta ser do jogo esperado.\n\rROM ID encontrado: [%s]";
// The line break is part of the text, because this is printed as a diagnostic line of its own.
constexpr const char text_write_failed_line[] = "Erro de escrita de %s\n";
constexpr const char text_read_failed_line[] = "Erro de leitura de [%s]\n";
constexpr const char text_output_read_only[] = "O arquivo de saída [%s] não pode ser gravado: é somente leitura.";
constexpr const char text_no_temporary_file[] =
    "Não foi possível criar o arquivo temporário [%s] na pasta do arquivo a gravar; nada foi gravado.";
constexpr const char text_temporary_write_failed[] = "Erro de escrita do arquivo temporário [%s]; nada foi alterado.";
constexpr const char text_file_read_only[] = "O arquivo [%s] não pode ser gravado: é somente leitura.";
constexpr const char text_replace_failed[] = "Não foi possível substituir [%s] pelo arquivo novo; ele ficou como estava.";
// Pads the address to six digits, as in the graphics' file names: 0x1234 shows as 001234.
constexpr const char text_record_twice[] = "O registro %06x aparece mais de uma vez em data.xml.";
constexpr const char text_bad_pointer_text[] = "Ponteiro inválido em data.xml: [%s].";
constexpr const char text_graphic_empty[] = "Arquivo vazio: [%s].";
constexpr const char text_graphic_missing[] =
    "O gráfico [%s] que data.xml lista não existe. Restaure o arquivo, extraia os gráficos de novo ou tire-o de "
    "data.xml.";
constexpr const char text_table_outside[] = "A tabela de gráficos está fora da ROM (entrada %06x).";
constexpr const char text_output_is_rom[] = "Nada foi gravado: a saída seria a própria ROM lida: [%s].";
constexpr const char text_output_is_input[] = "Nada foi gravado: a saída seria o próprio arquivo de entrada: [%s].";
constexpr const char text_output_not_regular[] = "Nada foi gravado: a saída não é um arquivo comum: [%s].";
constexpr const char text_graphics_folder_blocked[] = "Nada foi gravado: [%s] existe e não é uma pasta.";
// Takes the names already joined, then the count of the rest: "a, b, c e mais 2" for five files.
constexpr const char text_edited_graphics_more[] = "%s e mais %d";
constexpr const char text_rom_changed[] =
    "A ROM [%s] mudou depois de lida (outro programa a gravou); nada foi gravado. Execute a inserção de novo.";

// ---- the clean ROM ----

constexpr const char text_clean_rom_no_digest[] = "O sistema não calculou o SHA-1 da ROM.";
constexpr const char text_clean_rom_not_recorded[] =
    "O data.xml não registra a ROM original do projeto (foi gravado por uma versão anterior), e é dela que um "
    "patch parte. Extraia de novo a partir da ROM original; nada foi gravado.";
// Also used when the file was read but no SHA-1 could be computed for it.
constexpr const char text_clean_rom_unreadable[] = "A ROM original indicada [%s] não pôde ser lida; nada foi gravado.";
// The refused ROM's size and CRC32 come first, then the recorded ones. Each %llu needs an unsigned
// long long, so the sizes are cast at the call.
constexpr const char text_clean_rom_other[] =
    "A ROM [%s] não é a original do projeto: a imagem dela tem %llu bytes e CRC32 %08X, a da original tem %llu bytes "
    "e CRC32 %08X (sem cabeçalho de copiadora). Nada foi gravado.";
// The last %s has no brackets here because the list passed to it already puts them around each
// place.
constexpr const char text_clean_rom_missing[] =
    "A ROM original do projeto não foi encontrada: a imagem dela tem %llu bytes e CRC32 %08X (sem cabeçalho de "
    "copiadora), e não está em %s. Nada foi gravado.";

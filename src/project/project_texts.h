// The texts of data.xml's reading and writing, and the insertion settings' defaults.
#pragma once

// Hexadecimal digits without a 0x prefix, the spelling "%x" reads. They repeat
// default_compressed_data_position and default_max_compressed_size from project_file.h as text, so
// a change to either number has to be made in both places.
constexpr const char text_default_position[] = "180000";
constexpr const char text_default_max_size[] = "10CC8A";
// Takes the setting's name, then its text as written. 100000000, for example, needs 33 bits and is
// refused, not cut down to 0.
constexpr const char text_project_number_too_large[] = "Arquivo data.xml: o valor de %s [%s] não cabe em 32 bits.";
// For insertion, which cannot go on without the file; at start-up an absent file just means that
// there is no project.
constexpr const char text_project_missing[] = "Arquivo data.xml não encontrado.";
// Line and column must be passed as long. The last %s receives one of the reasons below.
constexpr const char text_project_malformed[] = "Arquivo data.xml inválido na linha %ld, coluna %ld: %s.";
// What the XML parser found wrong, in the user's language.
constexpr const char text_xml_expected[] = "esperava-se ";  // then the symbols
// This and the following reasons start in lower case and have no full stop, because the sentence
// they are put into supplies both.
constexpr const char text_xml_end_of_data[] = "o arquivo termina antes do fim do elemento";
constexpr const char text_xml_attribute_name[] = "esperava-se o nome de um atributo";
constexpr const char text_xml_element_name[] = "esperava-se o nome de um elemento";
constexpr const char text_xml_pi_target[] = "esperava-se o nome da instrução de processamento";
constexpr const char text_xml_closing_tag[] = "a marca de fechamento não corresponde à de abertura";
constexpr const char text_xml_character_entity[] = "referência numérica de caractere inválida";
constexpr const char text_xml_other[] = "XML malformado";
constexpr const char text_project_no_game[] = "Arquivo data.xml sem o elemento game.";
constexpr const char text_project_no_attribute[] = "Arquivo data.xml: atributo %s ausente.";
constexpr const char text_project_entry_without_pointer[] = "Arquivo data.xml: a entrada %d não tem o atributo pointer.";
constexpr const char text_project_write_failed[] = "Erro ao gravar data.xml.";
constexpr const char text_project_unreadable[] = "Erro de leitura de data.xml.";

// graficos.ini, the settings of each graphic: every message names the line.
constexpr const char text_settings_not_utf8[] = "Arquivo graficos.ini, linha %lu: o texto não é UTF-8.";
// Line numbers in the graficos.ini messages are printed with %lu, so callers must pass unsigned
// long.
constexpr const char text_settings_outside_section[] =
    "Arquivo graficos.ini, linha %lu: a chave %s vem antes de qualquer seção [REGISTRO].";
constexpr const char text_settings_bad_section[] =
    "Arquivo graficos.ini, linha %lu: seção inválida %s (o registro do gráfico entre colchetes: de 1 a 6 dígitos "
    "hexadecimais).";
// Arguments are the repeated section's line, the graphic, then the earlier section's line. The
// string stands between two numbers, so a swapped order would make printf read a number as a
// pointer.
constexpr const char text_settings_section_twice[] =
    "Arquivo graficos.ini, linha %lu: o gráfico %s já tem uma seção na linha %lu.";
constexpr const char text_settings_not_a_setting[] =
    "Arquivo graficos.ini, linha %lu: [%s] não é uma seção [REGISTRO] nem CHAVE = VALOR.";
// The line, the key found, the keys there are.
constexpr const char text_settings_unknown_key[] = "Arquivo graficos.ini, linha %lu: chave desconhecida [%s] (são %s).";
// The spaces on both sides belong to the text; without them the joined keys would run together.
constexpr const char text_settings_last_key_joint[] = " e ";
constexpr const char text_settings_key_twice[] =
    "Arquivo graficos.ini, linha %lu: a chave %s já foi dada na linha %lu.";
// The brackets round the value make an empty one visible, as [].
constexpr const char text_settings_bad_bpp[] = "Arquivo graficos.ini, linha %lu: bpp inválido [%s] (2, 4 ou 8).";
constexpr const char text_settings_bad_width[] =
    "Arquivo graficos.ini, linha %lu: width inválido [%s] (de 1 a 256 tiles).";
constexpr const char text_settings_bad_palette[] =
    "Arquivo graficos.ini, linha %lu: palette inválida [%s] (grey, file CAMINHO ou rom ENDERECO).";
constexpr const char text_settings_bad_palette_address[] =
    "Arquivo graficos.ini, linha %lu: endereço da paleta inválido [%s] (hexadecimal, até FFFFFF).";
constexpr const char text_settings_bad_palette_row[] =
    "Arquivo graficos.ini, linha %lu: palette_row inválida [%s] (de 0 a 255).";
constexpr const char text_settings_bad_tiles[] =
    "Arquivo graficos.ini, linha %lu: tiles inválido [%s] (o registro do gráfico de tiles, hexadecimal).";
// Here rom needs a size after the address, whereas the palette's rom form takes an address alone.
constexpr const char text_settings_bad_map[] =
    "Arquivo graficos.ini, linha %lu: map inválido [%s] (self, graphic REGISTRO, file CAMINHO, "
    "rom ENDERECO TAMANHO ou layout CAMINHO).";
constexpr const char text_settings_bad_map_width[] =
    "Arquivo graficos.ini, linha %lu: map_width inválido [%s] (de 1 a 256 entradas).";
// 1023 is the highest tile number that the 10-bit field of an SNES tilemap entry can hold.
constexpr const char text_settings_bad_tile_base[] =
    "Arquivo graficos.ini, linha %lu: tile_base inválido [%s] (de 0 a 1023).";
// A count, so 256 is allowed; base_colour below is an index and ends at 255.
constexpr const char text_settings_bad_row_colours[] =
    "Arquivo graficos.ini, linha %lu: row_colours inválido [%s] (de 0 a 256).";
constexpr const char text_settings_bad_base_colour[] =
    "Arquivo graficos.ini, linha %lu: base_colour inválido [%s] (de 0 a 255).";
// With the limit of 256, the 257th nested element triggers this. It takes the same long line and
// column as text_project_malformed, but no reason.
constexpr const char text_project_too_deep[] = "Arquivo data.xml inválido na linha %ld, coluna %ld: elementos aninhados demais.";

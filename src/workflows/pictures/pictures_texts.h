// The texts of the pictures: PNG export and import, palettes, the catalogue.
#pragma once

// Most of these are printf-style formats, so the order and type of the placeholders are a contract
// with the calls that fill them: reordering words in a sentence must not reorder its arguments. A
// size_t needs a cast to match %lu or %ld, because the widths of these types differ between
// platforms.
constexpr const char text_pictures_folder_missing[] =
    "A pasta [%s] não existe: não há imagens para importar. Exporte-as primeiro e edite-as lá.";
constexpr const char text_picture_not_png[] = "[%s] não é um arquivo PNG.";
constexpr const char text_picture_damaged[] = "[%s]: PNG danificado (%s).";
constexpr const char text_picture_too_large[] = "[%s]: imagem grande demais (%ux%u pixels).";
constexpr const char text_picture_encode_failed[] = "Erro ao gerar a imagem de [%s] (%s).";
constexpr const char text_picture_needs_depth[] = "[%s] não traz os dados da exportação: informe --bpp.";
constexpr const char text_picture_bad_record[] = "[%s]: os dados da exportação (texto gmtools) estão danificados.";
constexpr const char text_picture_other_graphic[] = "[%s]: a imagem é do gráfico %s, não deste.";
// The depth the picture was exported with comes first, then the depth asked for; swapped, the
// message would still print but say the opposite.
constexpr const char text_picture_depth_differs[] = "[%s]: a imagem foi exportada com %d bpp, não %d.";
// picture; rows found and "linha"/"linhas"; rows exported and "linha"/"linhas"
constexpr const char text_picture_other_rows[] =
    "[%s]: a imagem tem %u %s de tiles, e a exportação tinha %u %s. Para mudar o tamanho do gráfico, importe-a "
    "com --resize (e insira depois com --resize).";
// Singular and plural for the two %s of text_picture_other_rows, chosen separately for each count:
// 1 takes "linha" while 2 takes "linhas" in the same message.
constexpr const char text_tile_row[] = "linha";
constexpr const char text_tile_rows[] = "linhas";
constexpr const char text_picture_size_differs[] = "[%s]: a imagem tem %ux%u pixels; a exportação tinha %ux%u.";
// Both sides must be multiples of 8: 130x64 fails because 130 leaves 2 pixels after 16 tiles.
constexpr const char text_picture_not_tiles[] = "[%s]: %ux%u pixels não formam tiles de 8x8.";
// A pixel must fit the depth: 2 bpp holds values 0 to 3, so a 4 is out of range.
constexpr const char text_picture_value_out_of_range[] = "[%s]: pixel (%u, %u) com valor %u, fora de %d bpp.";
constexpr const char text_picture_index_outside_palette[] = "[%s]: pixel (%u, %u) com o índice %u, além da paleta da imagem.";
constexpr const char text_picture_colour_not_in_palette[] = "[%s]: pixel (%u, %u) com a cor #%s, que não está na paleta exportada.";
// A colour that the palette repeats leads to two or more indices, so the colour alone cannot tell
// which value to store.
constexpr const char text_picture_colour_ambiguous[] = "[%s]: pixel (%u, %u) com a cor #%s, que a paleta exportada tem mais de uma vez.";
// The last row of tiles may be partly filled: 31 tiles at 16 a row leave one 8x8 cell that no tile
// of the graphic backs, so anything drawn there would have nowhere to go.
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
// Takes the depth alone, one argument fewer than text_form_shape.
constexpr const char text_form_shape_one[] = "%d bpp, 1 tile por linha";
// The palette texts begin with a comma because they continue a form text and are not sentences of
// their own.
constexpr const char text_form_palette_grey[] = ", paleta cinza";
constexpr const char text_form_palette_file[] = ", paleta do arquivo [%s], linha %d";
constexpr const char text_form_palette_rom[] = ", paleta da ROM em %06x, linha %d";
// depth, the tile graphic, where the map is, entries a row, the first tile's number
constexpr const char text_form_screen[] = "tela de %d bpp: tiles de %06x, mapa %s, %d entradas por linha, primeiro tile %d";
// The text_form_map_ texts fill the %s of text_form_screen, so they are phrases that must read
// well after "mapa".
constexpr const char text_form_map_self[] = "deste gráfico";
constexpr const char text_form_map_graphic[] = "do gráfico %06x";
constexpr const char text_form_map_file[] = "do arquivo [%s]";
constexpr const char text_form_map_layout[] = "escrito à mão em [%s]";
// The size prints in hexadecimal without a prefix: a map of 2048 bytes shows as 800.
constexpr const char text_form_map_rom[] = "na ROM em %06x (%x bytes)";
// Screens have palette texts without a row, since palette_row does not apply to them.
constexpr const char text_form_screen_palette_file[] = ", paleta do arquivo [%s]";
constexpr const char text_form_screen_palette_rom[] = ", paleta da ROM em %06x";
constexpr const char text_picture_folder_failed[] = "Erro ao criar a pasta %s.";
constexpr const char text_palette_too_short[] = "Paleta [%s] curta demais: a linha %d de %d cores precisa de %ld bytes, há %ld.";
constexpr const char text_palette_outside_rom[] = "Paleta em %06x fora da ROM: a linha %d de %d cores passa do fim.";
// How many, then the first few names.
constexpr const char text_edited_picture[] =
    "Nada foi gravado: 1 imagem difere do que a exportação gravaria (editada e ainda não importada?): %s.";
// Takes the count and then the names, while the singular text takes only the names; giving the
// singular the count first would make %s read a number as a pointer.
constexpr const char text_edited_pictures[] =
    "Nada foi gravado: %d imagens diferem do que a exportação gravaria (editadas e ainda não importadas?): %s.";
constexpr const char text_picture_record_damaged[] =
    "[%s]: PNG danificado: o bloco %s \"gmtools\", com os dados da exportação, não pôde ser lido.";
// The size follows from the form: 65536 bytes at 4 bpp are 2048 tiles of 32 bytes, and 16 a row
// make 128 rows, so 128x1024 pixels.
constexpr const char text_picture_too_many_pixels[] =
    "[%s]: grande demais para uma imagem: %lu bytes a %d bpp, %d tiles por linha, dariam %ux%u pixels "
    "(no máximo %lu).";
constexpr const char text_picture_size_not_file[] =
    "[%s]: a imagem tem %ux%u pixels; o arquivo gráfico atual, de %lu bytes a %d bpp, pede %ux%u com essa largura.";
constexpr const char text_outputs_same_file[] = "Nada foi gravado: as saídas [%s] e [%s] são o mesmo arquivo.";
// row, colours a row, colours needed, colours there
constexpr const char text_palette_row_short[] = "Paleta [%s] curta demais: a linha %d de %d cores precisa de %lu cores, há %lu.";
// A 4 bpp row is 16 colours, so a depth and a row pick out a part that fits.
constexpr const char text_palette_over_256[] =
    "Paleta [%s] com %lu cores, mais do que as 256 do SNES: escolha uma linha com --bpp e --palette-row.";
constexpr const char text_palette_output_format[] =
    "Formato de paleta desconhecido para [%s]: use .gpl, .act, .pal, .bin ou .cgr, ou informe o formato.";

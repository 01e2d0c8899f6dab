// The texts of screens: tiles laid out through a map, exported and imported.
#pragma once

// Each text here is a printf format whose arguments are known only by position and type, so a
// change to a conversion or to its place must be matched wherever the text is used.
constexpr const char text_screen_map_is_tiles[] = "O mapa [%s] não pode ser o próprio gráfico de tiles que ele arruma.";
// One byte gets a text of its own because the next one says "bytes" in the plural; this one takes
// the name alone and no count.
constexpr const char text_screen_map_odd_one[] = "Mapa [%s] com 1 byte: cada entrada tem 2 bytes.";
// The count is read as an unsigned long, so a size of another type has to be cast to it.
constexpr const char text_screen_map_odd[] = "Mapa [%s] com %lu bytes: cada entrada tem 2 bytes.";
constexpr const char text_screen_map_empty[] = "Mapa [%s] vazio: não há nenhuma entrada.";
constexpr const char text_screen_map_width[] = "Largura de mapa %u inválida: de 1 a 256 entradas.";
// The offset prints as at least six hexadecimal digits, so 0x8000 reads 008000, while the size
// after it is decimal.
constexpr const char text_screen_map_outside_rom[] = "O mapa em %06x, de %u bytes, passa do fim da ROM.";
// The limit arrives as an argument, so the text need not change when the limit does.
constexpr const char text_screen_too_large[] =
    "[%s]: a tela teria %ux%u pixels, mais do que uma imagem pode ter (no máximo %lu).";
constexpr const char text_screen_palette_short[] =
    "Paleta curta demais: a célula (%u, %u) usa a linha %d, que precisa de %u cores; a paleta tem %u.";
// The colours in a row are a count and may reach 256, while the base colour is an index and stops
// at 255; 1023 is the highest number ten bits hold.
constexpr const char text_screen_bad_form[] =
    "Forma de tela inválida: primeiro tile %u (até 1023), %u cores por linha (até 256), cor base %u (até 255).";
// file, line, word, the word
constexpr const char text_layout_unknown_word[] =
    "[%s], linha %lu, palavra %lu: \"%s\" não é uma célula (N, N:LINHA, seguidos de h, v ou p, ou \"-\").";
constexpr const char text_layout_tile_too_large[] =
    "[%s], linha %lu, palavra %lu: o tile de \"%s\" passa de 1023.";
// Rows count from 0, so 7 is the eighth and last, the highest number three bits hold.
constexpr const char text_layout_row_too_large[] =
    "[%s], linha %lu, palavra %lu: a linha de paleta de \"%s\" passa de 7.";
constexpr const char text_layout_too_wide[] = "[%s], linha %lu: mais de 256 células.";
constexpr const char text_layout_empty[] = "[%s] não tem nenhuma célula.";
constexpr const char text_layout_not_utf8[] = "[%s] não é um texto UTF-8.";

constexpr const char text_screen_not_screen[] =
    "[%s] não é uma tela exportada: faltam os dados da exportação de tela (texto gmtools).";
constexpr const char text_screen_map_changed[] =
    "[%s]: o mapa %s mudou desde a exportação; exporte a tela de novo antes de editar.";
// picture, cell column, row, pixel x, y, colour, palette row
constexpr const char text_screen_colour_not_in_row[] =
    "[%s]: célula (%u, %u), pixel (%u, %u): a cor #%s não está na linha %d da paleta, a da célula.";
constexpr const char text_screen_colour_in_no_row[] =
    "[%s]: célula (%u, %u), pixel (%u, %u): a cor #%s não está em nenhuma linha da paleta que tenha todas as "
    "cores da célula.";
constexpr const char text_screen_colour_ambiguous[] =
    "[%s]: célula (%u, %u), pixel (%u, %u): a cor #%s aparece mais de uma vez na linha %d da paleta.";
// No cell is named here, unlike in the colour texts above: the picture's pixel and its index are
// enough to find the fault.
constexpr const char text_screen_index_outside_palette[] =
    "[%s]: pixel (%u, %u) com o índice %u, além da paleta da imagem.";
// picture, tile, the cells that changed it, the cells that show it as it is
constexpr const char text_screen_tile_conflict[] =
    "[%s]: o tile %u é usado por várias células que agora diferem: editado em %s, sem mudança em %s. "
    "Edite todas do mesmo jeito, ou use --retile.";
// For when no cell shows the tile unchanged: it takes a single list of cells, where the text above
// takes two.
constexpr const char text_screen_tile_conflict_all_edited[] =
    "[%s]: o tile %u é usado por várias células editadas de jeitos diferentes: %s. "
    "Edite todas do mesmo jeito, ou use --retile.";
constexpr const char text_screen_placeholder_edited[] =
    "[%s]: a célula (%u, %u) aponta para um tile fora do gráfico de tiles e não pode ser editada.";
constexpr const char text_screen_absent_edited[] = "[%s]: a célula (%u, %u) fica fora do mapa e deve ter a cor 0.";
// The arguments are the tiles needed, the first number and how many fit: from 1000 on, 24 fit,
// 1000 to 1023.
constexpr const char text_screen_tiles_past_range[] =
    "[%s]: o retile precisa de %lu tiles a partir do número %u, mas o mapa só numera até 1023 (cabem %lu).";
constexpr const char text_screen_tiles_past_room[] =
    "[%s]: o retile precisa de %lu tiles; o gráfico de tiles tem espaço para %lu.";
constexpr const char text_screen_retile_rom_map[] =
    "--retile muda o mapa, e o mapa em %06x está na ROM: extraia-o para um arquivo e use --map-file.";
constexpr const char text_screen_retile_layout[] =
    "--retile muda o mapa, e [%s] é um arranjo escrito à mão: ajuste-o no texto.";
// It states that nothing was written, so it is true only if reported before the first output is
// saved.
constexpr const char text_outputs_disagree[] =
    "Nada foi gravado: duas imagens mudam [%s] de jeitos diferentes (o mesmo tile, ou o tamanho).";

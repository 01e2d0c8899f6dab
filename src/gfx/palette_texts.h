// The texts of palette files and savestates: what went wrong reading one,
// and the warnings of a read that succeeded. Each names the file first.
#pragma once

// ---- raw files ----
constexpr const char text_palette_empty[] = "Paleta [%s] vazia.";
// Singular and plural forms of a text must keep the same placeholders in the same order, because
// one call passes the same arguments to whichever is chosen.
constexpr const char text_palette_odd_size_one[] =
    "Paleta [%s] com %llu byte: não são cores do SNES (2 bytes cada) nem RGB (3 bytes cada).";
// Fits a size that divides by neither 2 nor 3, such as 7 bytes, which leaves 1 byte over in both
// readings.
constexpr const char text_palette_odd_size[] =
    "Paleta [%s] com %llu bytes: não são cores do SNES (2 bytes cada) nem RGB (3 bytes cada).";
// size, RGB colours, SNES colours
constexpr const char text_palette_ambiguous[] =
    "Paleta [%s] com %llu bytes: podem ser %llu cores RGB ou %llu cores do SNES. Informe o formato (rgb ou snes), "
    "ou dê ao arquivo a extensão .act (RGB) ou .cgr (SNES).";
// The size is written into the sentence because this status stands for 768 bytes exactly, which is
// 256 colours of 3 bytes. The path is the one argument.
constexpr const char text_palette_six_bit[] =
    "Paleta [%s] com 768 bytes, todos até 63: parece RGB de 6 bits por canal (VGA). Informe o formato (vga ou rgb).";
// The limit of 256 is fixed in the text, while the placeholder takes the number of colours found.
constexpr const char text_palette_too_many[] = "Paleta [%s] com %llu cores: o SNES guarda até 256.";
// words with bit 15, words
constexpr const char text_palette_not_snes_one[] =
    "Paleta [%s]: %llu de %llu cor tem o bit 15 ligado, que o SNES não guarda; não são cores do SNES.";
// Noun and verb ("cores têm") agree with the second number, the total of words, so that number
// must choose between this form and the singular one.
constexpr const char text_palette_not_snes[] =
    "Paleta [%s]: %llu de %llu cores têm o bit 15 ligado, que o SNES não guarda; não são cores do SNES.";
constexpr const char text_palette_not_rgb_one[] = "Paleta [%s] com %llu byte: RGB tem 3 bytes por cor.";
// For 100 bytes, 33 colours take 99 and 1 byte is left over, so the size cannot be whole RGB
// colours.
constexpr const char text_palette_not_rgb[] = "Paleta [%s] com %llu bytes: RGB tem 3 bytes por cor.";
// offset, value
constexpr const char text_palette_over_63[] = "Paleta [%s]: o byte %llu vale %llu, acima de 63 (RGB de 6 bits).";

// ---- text palettes ----
constexpr const char text_palette_jasc_version[] = "Paleta JASC-PAL [%s] da versão [%s]; conhecida: 0100.";
constexpr const char text_palette_jasc_count[] =
    "Paleta JASC-PAL [%s]: a linha 3 deveria trazer o número de cores, traz [%s].";
// count and its word, colours there and their word
constexpr const char text_palette_count_disagrees[] = "Paleta [%s] anuncia %llu %s, mas traz %llu %s.";
// This word and the plural below fill the %s after each number in the text above, so they must
// stay bare nouns that fit after a count.
constexpr const char text_palette_colour_word_one[] = "cor";
constexpr const char text_palette_colour_word[] = "cores";
constexpr const char text_palette_bad_line[] = "Paleta [%s]: a linha %llu não traz três números (vermelho, verde e azul).";
// line, value
constexpr const char text_palette_over_255[] = "Paleta [%s]: a linha %llu tem o valor %llu, acima de 255.";
constexpr const char text_palette_no_colours[] = "Paleta [%s] sem cores.";

// ---- binary palettes ----
constexpr const char text_palette_riff_no_data[] = "Paleta RIFF [%s] sem o bloco de cores (data).";
// Takes the path alone; the reason for refusal, a YUV palette, is spelled out in the sentence.
constexpr const char text_palette_riff_yuv[] = "Paleta RIFF [%s] em YUV: só paletas RGB são lidas.";
// block, offset, length, bytes there
constexpr const char text_palette_block_past_end[] =
    "[%s] danificado: o bloco [%s] em %llu, de %llu bytes, passa do fim dos dados (%llu bytes).";
// The placeholder is the transparent index itself, not the number of colours in the table.
constexpr const char text_palette_act_transparent[] =
    "Tabela de cores ACT [%s]: o índice transparente %llu está fora da tabela.";
// NES colours are numbers into a master palette, so the file alone does not tell their RGB values.
constexpr const char text_palette_tpl_nes[] =
    "Paleta do Tile Layer Pro [%s] com cores do NES: sem a paleta mestra do NES não há como saber as cores.";
// The accepted types are listed in the text itself, so it must change together with the types the
// reader accepts. NES palettes get the separate text above.
constexpr const char text_palette_tpl_type[] =
    "Paleta do Tile Layer Pro [%s] do tipo %llu; conhecidos: 0 (RGB) e 2 (SNES).";
constexpr const char text_palette_tpl_remainder_one[] =
    "Paleta do Tile Layer Pro [%s]: %llu byte de cores não forma cores inteiras.";
// Used when the colour bytes do not divide evenly: at 3 bytes a colour, 50 bytes make 16 colours
// with 2 bytes over.
constexpr const char text_palette_tpl_remainder[] =
    "Paleta do Tile Layer Pro [%s]: %llu bytes de cores não formam cores inteiras.";
// Starts with the bare file name instead of "Paleta", since the message says the file is no
// palette.
constexpr const char text_palette_gamecube[] = "[%s] é uma textura de GameCube ou Wii, não uma paleta.";
constexpr const char text_palette_json_damaged[] = "Paleta JSON [%s] danificada perto do byte %llu.";
// The 1048576 is largest_json_palette (1 << 20) written out as digits, so changing that constant
// means changing this text too.
constexpr const char text_palette_json_too_large[] = "Paleta JSON [%s] grande demais: %llu bytes (até 1048576).";
constexpr const char text_palette_json_no_palettes[] =
    "Paleta JSON [%s] sem \"palettes\" nem \"palettes_native_rgb\".";
// The key is put between escaped quotes, as it would appear in the JSON, rather than in the
// brackets used for other quoted values.
constexpr const char text_palette_json_shape[] =
    "Paleta JSON [%s]: \"%s\" deve ser uma lista de subpaletas, cada uma uma lista de cores.";
constexpr const char text_palette_json_colour[] = "Paleta JSON [%s]: a cor [%s] não é #rrggbb nem #rrggbbaa.";
// The range 0 to 31 is what 5 bits a channel can hold, so 32 is the first value too large.
constexpr const char text_palette_json_native[] =
    "Paleta JSON [%s]: o valor %llu de \"palettes_native_rgb\" está fora de 0 a 31.";

// ---- savestates ----
constexpr const char text_state_unknown[] =
    "[%s] não é uma paleta nem um estado salvo conhecido (começa com [%s]). Estados conhecidos: Snes9x (#!s9xsnp), "
    "bsnes v094 e bsnes-mercury (BST1), Mesen2 (MSS) e ZSNES, também em gzip e nos formatos do RetroArch (RZIP, RASTATE).";
// format, version, versions known
constexpr const char text_state_version[] = "Estado salvo [%s] do %s na versão %s; conhecidas: %s.";
// The emulator's name is fixed here, so the second placeholder is the profile, unlike the
// neighbouring texts where it is the format.
constexpr const char text_state_profile[] =
    "Estado salvo [%s] do bsnes com o perfil [%s]; conhecidos: Accuracy, Balanced e Performance.";
// format, size, least size
constexpr const char text_state_truncated[] = "Estado salvo [%s] do %s truncado: %llu bytes, o mínimo é %llu.";
// format, block
constexpr const char text_state_block_missing[] = "Estado salvo [%s] do %s sem o bloco %s.";
// format, words with bit 15
constexpr const char text_state_cgram_damaged_one[] =
    "Estado salvo [%s] do %s: a CGRAM lida tem %llu cor com o bit 15 ligado; o estado está danificado ou é de um "
    "cartucho com coprocessador.";
// Two causes are offered because a set bit 15 shows just that the words read are not plain
// colours, not why.
constexpr const char text_state_cgram_damaged[] =
    "Estado salvo [%s] do %s: a CGRAM lida tem %llu cores com o bit 15 ligado; o estado está danificado ou é de um "
    "cartucho com coprocessador.";
// The path comes first and the console second, in parentheses.
constexpr const char text_state_other_console[] = "Estado salvo [%s] do Mesen2 de outro console (%s), não do SNES.";
// format, offset
constexpr const char text_state_damaged[] = "Estado salvo [%s] do %s danificado no byte %llu.";
// container, limit
constexpr const char text_inflate_too_large[] = "[%s]: os dados comprimidos (%s) passam de %llu bytes.";
// The container's name goes in parentheses after the path; no number is passed, unlike the size
// limit text above.
constexpr const char text_inflate_damaged[] = "[%s]: dados comprimidos (%s) danificados.";
constexpr const char text_inflate_truncated[] = "[%s]: dados comprimidos (%s) truncados.";
// size declared, size the chunks give
constexpr const char text_rzip_disagrees[] = "[%s]: o RZIP anuncia %llu bytes, mas seus blocos dão %llu.";

// ---- warnings ----
constexpr const char text_palette_rounded_one[] =
    "Aviso: paleta [%s]: %llu cor que o SNES não mostra foi arredondada para 5 bits por canal.";
// Noun, verb and participle all change with the count ("cores ... foram arredondadas"), so the two
// forms are whole sentences.
constexpr const char text_palette_rounded[] =
    "Aviso: paleta [%s]: %llu cores que o SNES não mostra foram arredondadas para 5 bits por canal.";
constexpr const char text_palette_masked_one[] =
    "Aviso: paleta [%s]: %llu cor com o bit 15 ligado; o bit foi ignorado.";
// A warning and not a fault: the read succeeded and the words were kept with bit 15 cleared.
constexpr const char text_palette_masked[] =
    "Aviso: paleta [%s]: %llu cores com o bit 15 ligado; o bit foi ignorado.";
// %04llx prints the version as four hexadecimal digits, so 0x0200 shows as 0200, comparable with
// the 0300 in the text; in decimal it would read 512.
constexpr const char text_palette_riff_version[] =
    "Aviso: paleta RIFF [%s] da versão %04llx (a conhecida é 0300); lida assim mesmo.";

// ---- names of what was read ----
constexpr const char text_source_snes[] = "cores do SNES";
// This name and those around it are plain strings without placeholders, since they are copied as
// they are and may get the containers in parentheses after them.
constexpr const char text_source_rgb[] = "RGB de 24 bits";
constexpr const char text_source_rgb6[] = "RGB de 6 bits (VGA)";
constexpr const char text_source_act[] = "Adobe ACT";
constexpr const char text_source_jasc[] = "JASC-PAL";
constexpr const char text_source_riff[] = "RIFF PAL";
constexpr const char text_source_gimp[] = "GIMP";
constexpr const char text_source_tile_layer[] = "Tile Layer Pro";
// The list ends without savestates, whose names come from the version string of the read.
constexpr const char text_source_json[] = "JSON do SuperFamiconv";

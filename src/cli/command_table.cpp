// gmtool's commands and their options. An option is one row of its command's
// table (its help line in cli_texts.h); a command is one row of `commands`.
// The runner reads the values by the option's name.
#include <cstdint>
#include <iterator>

#include "cli/cli_texts.h"
#include "cli/options.h"
#include "cli/runners.h"
#include "gfx/tiles.h"

namespace {

// The bound is tested on the full 64 bits before the cast. Otherwise 4294967300, which is 2^32 +
// 4, could narrow to 4 and pass as a depth.
bool is_depth(uint64_t bpp) { return bpp <= 8 && valid_depth(static_cast<int>(bpp)); }

// Rows that carry the same group number are alternatives of one choice, such as the three patch
// formats. The numbers must differ from each other, since png_options mixes rows of two groups.
constexpr int method_group = 1;
constexpr int palette_group = 2;
constexpr int patch_format_group = 3;
constexpr int map_group = 4;

const option_row extract_options[] = {
    {"--force", nullptr, option_value::flag, text_cli_option_force},
};

// Fields are positional: name, value placeholder, kind, help line, lowest and highest value, then
// a check and a group. The limit of 0xFFFFFFFF keeps both addresses within 32 bits. A row has no
// field for dependencies, so that --from needs --patch is stated in the texts instead.
const option_row insert_options[] = {
    {"--position", "HEX", option_value::hexadecimal, text_cli_option_position, 0, 0xFFFFFFFFu},
    {"--max", "HEX", option_value::hexadecimal, text_cli_option_max, 0, 0xFFFFFFFFu},
    {"--optimal", nullptr, option_value::flag, text_cli_option_insert_optimal},
    {"--dry-run", nullptr, option_value::flag, text_cli_option_dry_run},
    {"--fix-checksum", nullptr, option_value::flag, text_cli_option_fix_checksum},
    {"--output", "NOVA_ROM", option_value::nonempty, text_cli_option_output},
    {"--rom", "ROM", option_value::nonempty, text_cli_option_rom},
    {"--no-backup", nullptr, option_value::flag, text_cli_option_no_backup},
    {"--resize", nullptr, option_value::flag, text_cli_option_resize},
    {"--patch", "PATCH", option_value::nonempty, text_cli_option_patch},
    {"--from", "ROM", option_value::nonempty, text_cli_option_from},
    {"--only-changed", nullptr, option_value::flag, text_cli_option_only_changed},
    {"--share-identical", nullptr, option_value::flag, text_cli_option_share_identical},
};

// The same names, ranges and help lines as in insert, so that space can be asked about the very
// area an insertion would use.
const option_row space_options[] = {
    {"--position", "HEX", option_value::hexadecimal, text_cli_option_position, 0, 0xFFFFFFFFu},
    {"--max", "HEX", option_value::hexadecimal, text_cli_option_max, 0, 0xFFFFFFFFu},
};

// The zeros and the null only fill the places before the group number, which comes after the range
// and the check.
const option_row patch_options[] = {
    {"--bps", nullptr, option_value::flag, text_cli_option_bps, 0, 0, nullptr, patch_format_group},
    {"--ips", nullptr, option_value::flag, text_cli_option_ips, 0, 0, nullptr, patch_format_group},
    {"--ups", nullptr, option_value::flag, text_cli_option_ups, 0, 0, nullptr, patch_format_group},
};

// A plain flag here: the patch goes to the SAIDA operand. In insert the option of the same name
// takes the path itself.
const option_row combine_options_rows[] = {
    {"--patch", nullptr, option_value::flag, text_cli_option_combine_patch},
};

// Several rows reuse insert's help lines, so rewording one of those changes the help of both
// commands.
const option_row release_options[] = {
    {"--name", "NOME", option_value::nonempty, text_cli_option_release_name},
    {"--version", "VERSAO", option_value::nonempty, text_cli_option_release_version},
    {"--authors", "AUTORES", option_value::nonempty, text_cli_option_release_authors},
    {"--ips", nullptr, option_value::flag, text_cli_option_release_ips},
    {"--force", nullptr, option_value::flag, text_cli_option_release_force},
    {"--fix-checksum", nullptr, option_value::flag, text_cli_option_fix_checksum},
    {"--optimal", nullptr, option_value::flag, text_cli_option_insert_optimal},
    {"--only-changed", nullptr, option_value::flag, text_cli_option_only_changed},
    {"--from", "ROM", option_value::nonempty, text_cli_option_release_from},
};

const option_row pack_options[] = {
    {"--reference", nullptr, option_value::flag, text_cli_option_reference, 0, 0, nullptr, method_group},
    {"--optimal", nullptr, option_value::flag, text_cli_option_pack_optimal, 0, 0, nullptr, method_group},
};

// Checked in two steps: the range admits 0 to 8, then is_depth picks the usable depths among them.
// Used by png and bin.
const option_row bpp_option = {"--bpp", "2|4|8", option_value::decimal, text_cli_option_bpp, 0, 8, is_depth};
// Starts at 1 because a row of no tiles could not hold a picture.
const option_row width_option = {"--width", "TILES", option_value::decimal, text_cli_option_width, 1, 256};
const option_row palette_option = {"--palette", "ARQUIVO", option_value::text, text_cli_option_palette,
                                   0, 0, nullptr, palette_group};
// Six hexadecimal digits at most, the 24 bits of a SNES address.
const option_row palette_rom_option = {"--palette-rom", "ENDERECO", option_value::hexadecimal,
                                       text_cli_option_palette_rom, 0, 0xFFFFFF, nullptr, palette_group};
// In the palette group although it takes no value: grey replaces a palette from a file or from the
// ROM.
const option_row palette_grey_option = {"--palette-grey", nullptr, option_value::flag, text_cli_option_palette_grey,
                                        0, 0, nullptr, palette_group};
// The limit does not depend on the depth: 256 colours make 64 rows at 2 bpp, 16 at 4 bpp and one
// at 8 bpp, so a number within range may still lie past the palette's end.
const option_row palette_row_option = {"--palette-row", "N", option_value::decimal, text_cli_option_palette_row,
                                       0, 255};

// The accepted words appear just in the placeholder. The row asks for a nonempty value and has no
// check function, so the words are not compared at this level.
const option_row palette_format_option = {"--palette-format", "snes|rgb|vga", option_value::nonempty,
                                          text_cli_option_palette_format};

// --force has a row of its own in each command that takes it, because the help line says which
// edited files would be lost.
const option_row png_force_option = {"--force", nullptr, option_value::flag, text_cli_option_png_force};
// Where a screen's map is when it is no graphic of the project.
const option_row layout_option = {"--layout", "ARQUIVO", option_value::nonempty, text_cli_option_layout,
                                  0, 0, nullptr, map_group};
const option_row map_file_option = {"--map-file", "ARQUIVO", option_value::nonempty, text_cli_option_map_file,
                                    0, 0, nullptr, map_group};
// Takes two hexadecimal values, an address and a size, as its placeholder shows. It is also the
// one row that fills the field after the group.
const option_row map_rom_option = {"--map-rom", "ENDERECO TAMANHO", option_value::hexadecimal,
                                   text_cli_option_map_rom, 0, 0xFFFFFF, nullptr, map_group, 0x20000};
// Copies the shared rows defined above, so those definitions have to stay ahead of this table. The
// limit of 1023 for --tile-base is the highest number that the ten tile bits of a SNES map entry
// can hold.
const option_row png_options[] = {
    png_force_option,
    bpp_option,
    width_option,
    palette_option,
    palette_rom_option,
    palette_grey_option,
    palette_row_option,
    palette_format_option,
    {"--tiles", "T", option_value::nonempty, text_cli_option_tiles},
    {"--map-width", "W", option_value::decimal, text_cli_option_map_width, 1, 256},
    {"--tile-base", "N", option_value::decimal, text_cli_option_tile_base, 0, 1023},
    {"--row-colours", "N", option_value::decimal, text_cli_option_row_colours, 1, 256},
    {"--base-colour", "N", option_value::decimal, text_cli_option_base_colour, 0, 255},
    layout_option,
    map_file_option,
    map_rom_option,
};
// --tile-room ends at 1024 because a map entry can tell that many tiles apart, 0 to 1023.
const option_row bin_options[] = {
    {"--force", nullptr, option_value::flag, text_cli_option_bin_force},
    bpp_option,
    {"--resize", nullptr, option_value::flag, text_cli_option_bin_resize},
    {"--retile", nullptr, option_value::flag, text_cli_option_retile},
    {"--tile-room", "N", option_value::decimal, text_cli_option_tile_room, 1, 1024},
};
const option_row catalog_options[] = {
    {"--force", nullptr, option_value::flag, text_cli_option_catalog_force},
    palette_option, palette_rom_option, palette_grey_option, palette_row_option, palette_format_option};
// Has its own --bpp row with the range and check of the shared one, since the shared help line
// speaks of a graphic's stored settings and no graphic is involved here.
const option_row palette_options[] = {
    {"--format", "gpl|act|jasc|snes", option_value::nonempty, text_cli_option_palette_out_format},
    palette_format_option,
    {"--bpp", "2|4|8", option_value::decimal, text_cli_option_palette_bpp, 0, 8, is_depth},
    palette_row_option,
};
const option_row settings_options[] = {
    {"--reset", nullptr, option_value::flag, text_cli_option_reset},
};

// Expands to two initializers, the table's address and its length, so a row cannot pair one table
// with the size of another. It needs the array itself: std::size does not accept a pointer.
#define GM_OPTIONS(table) table, std::size(table)
// Fills the same two fields for a command without options; the count of 0 goes with the null
// pointer.
#define GM_NO_OPTIONS nullptr, 0

// In the operand texts brackets mark what may be left out and dots what may repeat. A new command
// needs its row here, its runner and its help line. --version is a command of its own in this
// table, apart from release's option of the same name.
const command_row commands[] = {
    {"extract", nullptr, "ROM", GM_OPTIONS(extract_options), run_extract, text_cli_about_extract},
    {"insert", nullptr, "", GM_OPTIONS(insert_options), run_insert, text_cli_about_insert},
    {"space", nullptr, "", GM_OPTIONS(space_options), run_space, text_cli_about_space},
    {"unpack", nullptr, "ROM ENDERECO TAMANHO SAIDA", GM_NO_OPTIONS, run_unpack, text_cli_about_unpack},
    {"pack", nullptr, "ENTRADA SAIDA", GM_OPTIONS(pack_options), run_pack, text_cli_about_pack},
    {"png", nullptr, "[GRAFICO...]", GM_OPTIONS(png_options), run_png, text_cli_about_png, operand_words::graphics},
    {"bin", nullptr, "[GRAFICO...]", GM_OPTIONS(bin_options), run_bin, text_cli_about_bin, operand_words::graphics},
    {"catalog", nullptr, "", GM_OPTIONS(catalog_options), run_catalog, text_cli_about_catalog,
     operand_words::graphics},
    {"settings", nullptr, "[GRAFICO...]", GM_OPTIONS(settings_options), run_settings, text_cli_about_settings,
     operand_words::graphics},
    {"palette", nullptr, "FONTE SAIDA", GM_OPTIONS(palette_options), run_palette, text_cli_about_palette},
    {"patch", nullptr, "ORIGINAL MODIFICADA PATCH", GM_OPTIONS(patch_options), run_patch, text_cli_about_patch},
    {"apply", nullptr, "PATCH ROM SAIDA", GM_NO_OPTIONS, run_apply, text_cli_about_apply},
    {"release", nullptr, "[PASTA]", GM_OPTIONS(release_options), run_release, text_cli_about_release},
    {"info", nullptr, "ROM|PATCH", GM_NO_OPTIONS, run_info, text_cli_about_info},
    {"combine", nullptr, "LIMPA PATCH... SAIDA", GM_OPTIONS(combine_options_rows), run_combine,
     text_cli_about_combine},
    {"help", "--help | -h", "[COMANDO]", GM_NO_OPTIONS, run_help, text_cli_about_help},
    {"--version", nullptr, "", GM_NO_OPTIONS, run_version, text_cli_about_version},
};

}  // namespace

// The one way out of this file for the tables, which are in an unnamed namespace. The pointer
// refers to static storage: it stays valid until the program ends and is not to be freed.
const command_row* command_table(size_t& count)
{
    // The length is lost once the array becomes a pointer, so it is handed over separately. It is
    // taken from the array and follows when a row is added.
    count = std::size(commands);
    return commands;
}

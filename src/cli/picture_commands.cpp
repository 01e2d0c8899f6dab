// gmtool png, bin, catalog and palette: graphics as pictures, the catalogue
// page, and palettes written for the editors.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/counts.h"
#include "cli/arguments.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console_output.h"
#include "cli/counted_lines.h"
#include "cli/runners.h"
#include "gfx/palette_texts.h"
#include "workflows/pictures/palette_files.h"
#include "workflows/pictures/pictures.h"
#include "workflows/pictures/screens.h"

namespace {

// The match is exact, letter case included. reading is left untouched when no word matches, so the
// caller's default survives.
bool raw_reading_of(const char* word, palette_raw_reading& reading)
{
    static const struct {
        const char* word;
        palette_raw_reading reading;
    } readings[] = {{"snes", raw_as_snes}, {"rgb", raw_as_rgb}, {"vga", raw_as_rgb6}};
    for (const auto& row : readings)
        if (std::strcmp(word, row.word) == 0) {
            reading = row.reading;
            return true;
        }
    return false;
}

// --palette-format's reading, or raw_by_content without it; false (the
// usage error shown, its status in status) for a word that names none.
bool palette_reading_given(const parsed_command& args, palette_raw_reading& reading, int& status)
{
    // status is written on failure alone, so callers start it at gmtool_ok and return it when this
    // gives false.
    reading = raw_by_content;
    if (args.given("--palette-format") && !raw_reading_of(args.text("--palette-format"), reading)) {
        status = usage(format_text(text_cli_bad_value, "--palette-format", args.text("--palette-format")));
        return false;
    }
    return true;
}

// Called once the job has succeeded; the warnings carry no line end of their own, so one is added
// to each.
void print_palette_warnings(const std::vector<std::string>& warnings)
{
    for (const std::string& text : warnings)
        emit_text(stderr, (text + "\n").c_str());
}

// run_palette reads this table both ways: from the word after --format to the format, and from the
// format written back to the name shown. A new format needs its row here for both.
const struct {
    const char* word;
    palette_file_format format;
    const char* name;
} palette_file_formats[] = {
    {"gpl", palette_file_gimp, text_source_gimp},
    {"act", palette_file_act, text_source_act},
    {"jasc", palette_file_jasc, text_source_jasc},
    {"snes", palette_file_snes, text_source_snes},
};

// The palette's parts of a picture's form that the options give.
picture_form_choice palette_choice(const parsed_command& args, palette_raw_reading reading)
{
    // When several palette options come through, the file wins over the ROM and the ROM over grey.
    // Without any of them form.palette is not assigned. The raw reading is passed on with
    // --palette alone.
    picture_form_choice form;
    picture_palette_choice palette;
    if (args.given("--palette")) {
        palette.source = palette_from_file;
        palette.file = args.text("--palette");
        palette.raw_reading = reading;
        form.palette = palette;
    } else if (args.given("--palette-rom")) {
        palette.source = palette_from_rom;
        palette.rom_address = static_cast<uint32_t>(args.number("--palette-rom", 0));
        form.palette = palette;
    } else if (args.given("--palette-grey")) {
        // Grey is the palette choice as it was constructed, with no source set here.
        form.palette = palette;
    }
    // Independent of the palette's source, so a row can be chosen alone. The test on given keeps
    // an explicit row 0 apart from no choice at all.
    if (args.given("--palette-row"))
        form.palette_row = static_cast<int>(args.number("--palette-row", 0));
    return form;
}

// The parts of a picture's form the options give; the rest is each graphic's own.
picture_form_choice form_choice(const parsed_command& args, palette_raw_reading reading)
{
    // Fields are assigned only for options that were given. The 4 and 16 below therefore have no
    // effect: number falls back on them when the option is absent, which the tests exclude.
    picture_form_choice form = palette_choice(args, reading);
    if (args.given("--bpp"))
        form.bpp = static_cast<int>(args.number("--bpp", 4));
    if (args.given("--width"))
        form.tiles_per_row = static_cast<int>(args.number("--width", 16));
    return form;
}

// Settings of graphics that data.xml no longer lists are kept, and named.
void warn_unlisted_settings(const pictures_report& report)
{
    if (report.unlisted_settings.empty())
        return;
    // The records are joined with commas. The text for a single one takes just the record, the
    // other also the count before the list.
    std::string records;
    for (const std::string& record : report.unlisted_settings)
        records += (records.empty() ? "" : ", ") + record;
    if (takes_singular(report.unlisted_settings.size()))
        print_text(stderr, text_cli_unlisted_settings_one, records.c_str());
    else
        print_text(stderr, text_cli_unlisted_settings, static_cast<int>(report.unlisted_settings.size()),
                   records.c_str());
}

// A job that failed after writing some files says how many.
int picture_job_failed(const pictures_report& report)
{
    // The error comes first, then the count of files already written, if any. run_png and run_bin
    // ignore the value returned, because they add a hint before returning the same status
    // themselves.
    failed();
    if (report.written > 0)
        print_text(stderr, takes_singular(report.written) ? text_cli_written_before_failure_one
                                                                          : text_cli_written_before_failure,
                   report.written);
    return gmtool_failed;
}

// The map a screen's options name, when it is no graphic of the project.
bool map_option(const parsed_command& args, screen_map_choice& map)
{
    // False means no option named a map, and map is left as it was. If several are given, the
    // layout goes before the file and the file before the ROM.
    if (args.given("--layout")) {
        map.source = map_from_layout;
        map.file = args.text("--layout");
    } else if (args.given("--map-file")) {
        map.source = map_from_file;
        map.file = args.text("--map-file");
    } else if (args.given("--map-rom")) {
        map.source = map_from_rom;
        map.rom_address = static_cast<uint32_t>(args.number("--map-rom", 0));
        // --map-rom takes two words: the first is the address and the second the size.
        map.rom_size = static_cast<uint32_t>(args.second_number("--map-rom", 0));
    } else {
        return false;
    }
    return true;
}

void print_grown(const std::string& path, size_t before, size_t after)
{
    print_text(stderr, text_cli_screen_grown, path.c_str(), static_cast<unsigned long>(before),
               static_cast<unsigned long>(after));
}

// png --tiles: the graphic named (the map, or with the map elsewhere any
// graphic, else the tile graphic) shown as a screen; the form is kept as its settings.
int screen_export_choice(const parsed_command& args, picture_export_options& options)
{
    // form_choice has already put these two into the form, so they are refused here instead of
    // being mixed with a screen's own arrangement.
    for (const char* option : {"--width", "--palette-row"})
        if (args.given(option))
            return usage(format_text(text_cli_screen_no_option, option));
    screen_map_choice map;
    bool elsewhere = map_option(args, map);
    // With the map named by an option, zero or one graphic may be given. Without it the operand is
    // the map itself, so there must be exactly one.
    if (elsewhere ? args.operands.size() > 1 : args.operands.size() != 1)
        return usage(text_cli_screen_one_map);
    // The second argument of each call is the value used when the option is absent: a map 32 wide,
    // and 0 for the others. --tiles is known to be given, as run_png tests it before calling, so
    // its text is not null.
    graphic_arrangement arrangement;
    arrangement.map_width = static_cast<int>(args.number("--map-width", 32));
    arrangement.tile_base = static_cast<int>(args.number("--tile-base", 0));
    arrangement.row_colours = static_cast<int>(args.number("--row-colours", 0));
    arrangement.base_colour = static_cast<int>(args.number("--base-colour", 0));
    if (screen_arrangement_of(args.text("--tiles"), map, arrangement) != 0) {
        failed();
        return gmtool_failed;
    }
    // Set only after the arrangement was worked out, and added to the form that run_png has
    // already filled with the other choices.
    options.form.arrangement = arrangement;
    // The graphic that keeps the screen: the one named, else the tile graphic.
    options.graphics.assign(1, args.operands.empty() ? std::string(args.text("--tiles")) : std::string(args.operands.front()));
    return gmtool_ok;
}

void print_placeholders(const pictures_report& report)
{
    for (const pictures_report::placeholder_cells& picture : report.placeholders) {
        std::string cells;
        // At most eight cells are named for each picture, while the count covers them all: with 11
        // cells the line lists eight, then an ellipsis, and says 11.
        for (size_t i = 0; i < picture.cells.size() && i < 8; ++i)
            cells += (i ? ", " : "") + picture.cells[i];
        if (picture.cells.size() > 8)
            cells += ", …";
        int count = static_cast<int>(picture.cells.size());
        if (takes_singular(count))
            print_text(stderr, text_cli_screen_placeholders_one, picture.picture.c_str(), cells.c_str());
        else
            print_text(stderr, text_cli_screen_placeholders, picture.picture.c_str(), count, cells.c_str());
    }
}

}  // namespace

int run_png(const parsed_command& args)
{
    palette_raw_reading reading = raw_by_content;
    int status = gmtool_ok;
    if (!palette_reading_given(args, reading, status))
        return status;
    // The general options are filled first, since screen_export_choice builds on them: it adds the
    // arrangement to the form and replaces the list of graphics.
    picture_export_options options;
    options.form = form_choice(args, reading);
    options.graphics.assign(args.operands.begin(), args.operands.end());
    options.keep_edited_pictures = !args.given("--force");
    if (args.given("--tiles")) {
        int chosen = screen_export_choice(args, options);
        if (chosen != gmtool_ok)
            return chosen;
    } else {
        // These options mean something for a screen alone. Without --tiles they are refused, so
        // that none is silently ignored.
        for (const char* option : {"--map-width", "--tile-base", "--row-colours", "--base-colour", "--layout",
                                   "--map-file", "--map-rom"})
            if (args.given(option))
                return usage(format_text(text_cli_screen_needs_tiles, option));
    }
    pictures_report report;
    int result = export_pictures(options, &report);
    // Shown before the result is looked at, so the settings are named even when the export failed.
    warn_unlisted_settings(report);
    if (result != 0) {
        picture_job_failed(report);
        // One hint at most: edited pictures come first, and changed files are mentioned when there
        // are no edited pictures.
        if (!report.edited_files.empty())
            emit_text(stderr, force_pictures_hint_line(report.edited_files.size()).c_str());
        else if (!report.changed_files.empty())
            emit_text(stderr, force_hint_line(report.changed_files.size()).c_str());
        return gmtool_failed;
    }
    // Reached after a successful export. The warnings go to stderr and the closing count to
    // stdout.
    print_placeholders(report);
    print_palette_warnings(report.palette_warnings);
    emit_text(stdout, pictures_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

int run_bin(const parsed_command& args)
{
    // Checked before anything is imported, because --tile-room has an effect only together with
    // --retile.
    if (args.given("--tile-room") && !args.given("--retile"))
        return usage(format_text(text_cli_screen_needs_retile, "--tile-room"));
    picture_import_options options;
    // Without --bpp a 0 is passed on, and the same holds for --tile-room below. form_choice
    // differs: it leaves a field alone when its option is absent.
    options.bpp = static_cast<int>(args.number("--bpp", 0));
    options.graphics.assign(args.operands.begin(), args.operands.end());
    options.resize = args.given("--resize");
    options.retile = args.given("--retile");
    options.room = static_cast<size_t>(args.number("--tile-room", 0));
    options.force = args.given("--force");
    pictures_report report;
    int result = import_pictures(options, &report);
    warn_unlisted_settings(report);
    // Files may have been written before the failure, so picture_job_failed tells how many before
    // the hint about --force.
    if (result != 0) {
        picture_job_failed(report);
        if (!report.changed_files.empty())
            emit_text(stderr, force_hint_line(report.changed_files.size()).c_str());
        return gmtool_failed;
    }
    for (const pictures_report::grown_tiles& grown : report.grown)
        print_grown(grown.path, grown.before, grown.after);
    // --retile without a screen among the pictures is no error: the import stands, and the note
    // says the option had nothing to act on.
    if (options.retile && report.screens == 0)
        emit_text(stderr, text_cli_retile_without_screens);
    for (const std::string& path : report.unchecked_colours)
        print_text(stderr, text_cli_colour_order_unchecked, path.c_str());
    for (const std::string& path : report.resized)
        print_text(stderr, text_cli_resized_by_picture, path.c_str());
    emit_text(stdout, graphics_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

int run_catalog(const parsed_command& args)
{
    palette_raw_reading reading = raw_by_content;
    int status = gmtool_ok;
    if (!palette_reading_given(args, reading, status))
        return status;
    pictures_report report;
    // palette_choice is used instead of form_choice, so the catalogue takes a palette and a
    // palette row but reads neither --bpp nor --width.
    int result = write_catalogue(palette_choice(args, reading), &report, args.given("--force"));
    warn_unlisted_settings(report);
    if (result != 0) {
        failed();
        if (!report.changed_files.empty())
            emit_text(stderr, force_hint_line(report.changed_files.size()).c_str());
        return gmtool_failed;
    }
    print_palette_warnings(report.palette_warnings);
    // Graphics without a preview are named one per line, and the command still succeeds.
    for (const std::string& path : report.without_preview)
        print_text(stderr, text_cli_without_preview, path.c_str());
    emit_text(stdout, catalog_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

// Two jobs in one command: with --reset the settings of the graphics named are dropped, otherwise
// settings are listed. Both name unlisted settings before looking at the result.
int run_settings(const parsed_command& args)
{
    std::vector<std::string> graphics(args.operands.begin(), args.operands.end());
    pictures_report report;
    if (args.given("--reset")) {
        // Reset insists on names, so an empty list is not passed on to it. The listing below does
        // accept one.
        if (graphics.empty())
            return usage(text_cli_reset_needs_graphics);
        int result = reset_picture_settings(graphics, &report);
        warn_unlisted_settings(report);
        if (result != 0)
            return failed();
        print_text(stdout, takes_singular(report.settings_kept) ? text_cli_settings_dropped_one
                                                                : text_cli_settings_dropped,
                   report.settings_kept, report.place.c_str());
        return gmtool_ok;
    }
    std::vector<listed_settings> list;
    int result = list_picture_settings(graphics, list, &report);
    warn_unlisted_settings(report);
    if (result != 0)
        return failed();
    // With an empty list the loop below prints nothing, so this line is the whole answer.
    if (list.empty())
        emit_text(stdout, text_cli_no_settings);
    for (const listed_settings& item : list) {
        std::string form = picture_form_text(item.form);
        // The order of the tests counts: an item without settings gets the default line whether it
        // is listed or not, and the unlisted line is for items that do have settings.
        if (!item.has_settings)
            print_text(stdout, text_cli_settings_default_line, item.record.c_str(), form.c_str());
        else if (!item.listed)
            print_text(stdout, text_cli_settings_unlisted_line, item.record.c_str(), form.c_str());
        else
            print_text(stdout, text_cli_settings_line, item.record.c_str(), form.c_str());
    }
    return gmtool_ok;
}

int run_palette(const parsed_command& args)
{
    palette_export_options options;
    options.source = args.operands[0];
    options.output = args.operands[1];
    int status = gmtool_ok;
    // The reading goes straight into the options; without --palette-format it is raw_by_content.
    if (!palette_reading_given(args, options.reading, status))
        return status;
    // Doubles as the sign that a row matched: still null after the loop means the word names no
    // format.
    const char* format_name = nullptr;
    if (args.given("--format")) {
        for (const auto& row : palette_file_formats)
            if (std::strcmp(args.text("--format"), row.word) == 0) {
                options.format = row.format;
                format_name = row.word;
            }
        if (!format_name)
            return usage(format_text(text_cli_bad_value, "--format", args.text("--format")));
        // The output's name must agree with the format asked for. This is tested before the
        // export, so a clash writes no file.
        if (!palette_format_fits_name(options.output, options.format))
            return usage(format_text(text_cli_palette_format_clash, options.output.c_str(), format_name));
        // Set after both checks have passed, and left at its default when --format is absent.
        options.format_given = true;
    }
    // Either option sets both fields, the missing one from its fallback: --palette-row 3 alone
    // gives bpp 4 and row 3. With neither, both keep the defaults of palette_export_options.
    if (args.given("--bpp") || args.given("--palette-row")) {
        options.bpp = static_cast<int>(args.number("--bpp", 4));
        options.row = static_cast<int>(args.number("--palette-row", 0));
    }
    palette_export_report report;
    if (export_palette_file(options, &report) != 0)
        return failed();
    print_palette_warnings(report.warnings);
    // Looked up by the format in the report, since without --format none was chosen here. The name
    // stays empty if no row has that format.
    const char* written = "";
    for (const auto& row : palette_file_formats)
        if (row.format == report.format)
            written = row.name;
    // agreeing gets the number of colours and both forms of the word, so the noun fits the count.
    print_text(stdout, text_cli_palette_written, options.source.c_str(), report.source_name.c_str(),
               static_cast<unsigned long>(report.colours),
               agreeing(report.colours, text_cli_colour_word_one, text_cli_colour_word), options.output.c_str(),
               written);
    return gmtool_ok;
}

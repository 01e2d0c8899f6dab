// gmtool png, bin and catalog: graphics as pictures and the catalogue page.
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

namespace {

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

// The palette the options choose; false (the usage error shown) for a
// --palette-format that names no reading.
bool palette_choice(const parsed_command& args, picture_palette_choice& choice, int& status)
{
    if (args.given("--palette")) {
        choice.source = palette_from_file;
        choice.file = args.text("--palette");
    } else if (args.given("--palette-rom")) {
        choice.source = palette_from_rom;
        choice.rom_address = static_cast<uint32_t>(args.number("--palette-rom", 0));
    }
    choice.row = static_cast<int>(args.number("--palette-row", 0));
    if (args.given("--palette-format") && !raw_reading_of(args.text("--palette-format"), choice.reading)) {
        status = usage(format_text(text_cli_bad_value, "--palette-format", args.text("--palette-format")));
        return false;
    }
    return true;
}

void print_palette_warnings(const std::vector<std::string>& warnings)
{
    for (const std::string& text : warnings)
        emit_text(stderr, (text + "\n").c_str());
}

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

// A job that failed after writing some files says how many.
int picture_job_failed(const pictures_report& report)
{
    failed();
    if (report.written > 0)
        print_text(stderr, takes_singular(report.written) ? text_cli_written_before_failure_one
                                                                          : text_cli_written_before_failure,
                   report.written);
    return gmtool_failed;
}

}  // namespace

int run_png(const parsed_command& args)
{
    picture_export_options options;
    options.bpp = static_cast<int>(args.number("--bpp", 4));
    options.tiles_per_row = static_cast<int>(args.number("--width", 16));
    int status = gmtool_ok;
    if (!palette_choice(args, options.palette, status))
        return status;
    options.graphics.assign(args.operands.begin(), args.operands.end());
    options.keep_edited_pictures = !args.given("--force");
    pictures_report report;
    if (export_pictures(options, &report) != 0) {
        picture_job_failed(report);
        if (!report.edited_files.empty())
            emit_text(stderr, text_cli_force_pictures_hint);
        return gmtool_failed;
    }
    print_palette_warnings(report.palette_warnings);
    emit_text(stdout, pictures_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

int run_bin(const parsed_command& args)
{
    picture_import_options options;
    options.bpp = static_cast<int>(args.number("--bpp", 0));
    options.graphics.assign(args.operands.begin(), args.operands.end());
    pictures_report report;
    if (import_pictures(options, &report) != 0)
        return picture_job_failed(report);
    for (const std::string& path : report.unchecked_colours)
        print_text(stderr, text_cli_colour_order_unchecked, path.c_str());
    emit_text(stdout, graphics_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

int run_catalog(const parsed_command& args)
{
    picture_palette_choice choice;
    int status = gmtool_ok;
    if (!palette_choice(args, choice, status))
        return status;
    pictures_report report;
    if (write_catalogue(choice, &report) != 0)
        return failed();
    print_palette_warnings(report.palette_warnings);
    for (const std::string& path : report.without_preview)
        print_text(stderr, text_cli_without_preview, path.c_str());
    emit_text(stdout, catalog_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

int run_palette(const parsed_command& args)
{
    palette_export_options options;
    options.source = args.operands[0];
    options.output = args.operands[1];
    if (args.given("--palette-format") && !raw_reading_of(args.text("--palette-format"), options.reading))
        return usage(format_text(text_cli_bad_value, "--palette-format", args.text("--palette-format")));
    const char* format_name = nullptr;
    if (args.given("--format")) {
        for (const auto& row : palette_file_formats)
            if (std::strcmp(args.text("--format"), row.word) == 0) {
                options.format = row.format;
                format_name = row.word;
            }
        if (!format_name)
            return usage(format_text(text_cli_bad_value, "--format", args.text("--format")));
        if (!palette_format_fits_name(options.output, options.format))
            return usage(format_text(text_cli_palette_format_clash, options.output.c_str(), format_name));
        options.format_given = true;
    }
    if (args.given("--bpp") || args.given("--palette-row")) {
        options.bpp = static_cast<int>(args.number("--bpp", 4));
        options.row = static_cast<int>(args.number("--palette-row", 0));
    }
    palette_export_report report;
    if (export_palette_file(options, &report) != 0)
        return failed();
    print_palette_warnings(report.warnings);
    const char* written = "";
    for (const auto& row : palette_file_formats)
        if (row.format == report.format)
            written = row.name;
    print_text(stdout, text_cli_palette_written, options.source.c_str(), report.source_name.c_str(),
               static_cast<unsigned long>(report.colours),
               agreeing(report.colours, text_cli_colour_word_one, text_cli_colour_word), options.output.c_str(),
               written);
    return gmtool_ok;
}

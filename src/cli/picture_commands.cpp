// gmtool png, bin and catalog: graphics as pictures and the catalogue page.
#include <cstdio>
#include <string>

#include "base/counts.h"
#include "cli/arguments.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console_output.h"
#include "cli/counted_lines.h"
#include "cli/runners.h"
#include "workflows/pictures/pictures.h"

namespace {

picture_palette_choice palette_choice(const parsed_command& args)
{
    picture_palette_choice palette;
    if (args.given("--palette")) {
        palette.source = palette_from_file;
        palette.file = args.text("--palette");
    } else if (args.given("--palette-rom")) {
        palette.source = palette_from_rom;
        palette.rom_address = static_cast<uint32_t>(args.number("--palette-rom", 0));
    }
    palette.row = static_cast<int>(args.number("--palette-row", 0));
    return palette;
}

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
    options.palette = palette_choice(args);
    options.graphics.assign(args.operands.begin(), args.operands.end());
    options.keep_edited_pictures = !args.given("--force");
    pictures_report report;
    if (export_pictures(options, &report) != 0) {
        picture_job_failed(report);
        if (!report.edited_files.empty())
            emit_text(stderr, text_cli_force_pictures_hint);
        return gmtool_failed;
    }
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
    pictures_report report;
    if (write_catalogue(palette_choice(args), &report) != 0)
        return failed();
    for (const std::string& path : report.without_preview)
        print_text(stderr, text_cli_without_preview, path.c_str());
    emit_text(stdout, catalog_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

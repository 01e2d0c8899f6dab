// gmtool png, bin and catalog: graphics as pictures and the catalogue page.
#include <cstdio>
#include <string>

#include "cli/arguments.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console_output.h"
#include "cli/counted_lines.h"
#include "cli/runners.h"
#include "workflows/pictures.h"

namespace {

picture_palette_choice palette_choice(const parsed_command& args)
{
    picture_palette_choice palette;
    // --palette wins over --palette-rom, and with neither the source keeps its default. given
    // aborts on an option missing from the command's table, so the rows of png and catalog must
    // both hold the palette options read here.
    if (args.given("--palette")) {
        palette.source = palette_from_file;
        palette.file = args.text("--palette");
    } else if (args.given("--palette-rom")) {
        palette.source = palette_from_rom;
        // Narrowed to 32 bits, so the option's maximum in the table must fit.
        palette.rom_address = static_cast<uint32_t>(args.number("--palette-rom", 0));
    }
    // Read whatever the source is, with row 0 when not given.
    palette.row = static_cast<int>(args.number("--palette-row", 0));
    return palette;
}

}  // namespace

int run_png(const parsed_command& args)
{
    picture_export_options options;
    options.bpp = static_cast<int>(args.number("--bpp", 4));
    options.tiles_per_row = static_cast<int>(args.number("--width", 16));
    options.palette = palette_choice(args);
    // Without operands the list is empty and goes to export_pictures like that.
    options.graphics.assign(args.operands.begin(), args.operands.end());
    pictures_report report;
    if (export_pictures(options, &report) != 0)
        return failed();
    emit_text(stdout, pictures_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

int run_bin(const parsed_command& args)
{
    picture_import_options options;
    // Without --bpp the import gets 0, whereas run_png passes 4.
    options.bpp = static_cast<int>(args.number("--bpp", 0));
    options.graphics.assign(args.operands.begin(), args.operands.end());
    pictures_report report;
    if (import_pictures(options, &report) != 0)
        return failed();
    emit_text(stdout, graphics_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

int run_catalog(const parsed_command& args)
{
    pictures_report report;
    // The report is read after success alone; a failure returns through failed().
    if (write_catalogue(palette_choice(args), &report) != 0)
        return failed();
    emit_text(stdout, catalog_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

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

// The palette's parts of a picture's form that the options give.
picture_form_choice palette_choice(const parsed_command& args)
{
    picture_form_choice form;
    picture_palette_choice palette;
    if (args.given("--palette")) {
        palette.source = palette_from_file;
        palette.file = args.text("--palette");
        form.palette = palette;
    } else if (args.given("--palette-rom")) {
        palette.source = palette_from_rom;
        palette.rom_address = static_cast<uint32_t>(args.number("--palette-rom", 0));
        form.palette = palette;
    } else if (args.given("--palette-grey")) {
        form.palette = palette;
    }
    if (args.given("--palette-row"))
        form.palette_row = static_cast<int>(args.number("--palette-row", 0));
    return form;
}

// The parts of a picture's form the options give; the rest is each graphic's own.
picture_form_choice form_choice(const parsed_command& args)
{
    picture_form_choice form = palette_choice(args);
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
    options.form = form_choice(args);
    options.graphics.assign(args.operands.begin(), args.operands.end());
    options.keep_edited_pictures = !args.given("--force");
    pictures_report report;
    int result = export_pictures(options, &report);
    warn_unlisted_settings(report);
    if (result != 0) {
        picture_job_failed(report);
        if (!report.edited_files.empty())
            emit_text(stderr, force_pictures_hint_line(report.edited_files.size()).c_str());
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
    int result = import_pictures(options, &report);
    warn_unlisted_settings(report);
    if (result != 0)
        return picture_job_failed(report);
    for (const std::string& path : report.unchecked_colours)
        print_text(stderr, text_cli_colour_order_unchecked, path.c_str());
    emit_text(stdout, graphics_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

int run_catalog(const parsed_command& args)
{
    pictures_report report;
    int result = write_catalogue(palette_choice(args), &report);
    warn_unlisted_settings(report);
    if (result != 0)
        return failed();
    for (const std::string& path : report.without_preview)
        print_text(stderr, text_cli_without_preview, path.c_str());
    emit_text(stdout, catalog_written_line(report.written, report.place).c_str());
    return gmtool_ok;
}

int run_settings(const parsed_command& args)
{
    std::vector<std::string> graphics(args.operands.begin(), args.operands.end());
    pictures_report report;
    if (args.given("--reset")) {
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
    if (list.empty())
        emit_text(stdout, text_cli_no_settings);
    for (const listed_settings& item : list) {
        std::string form = picture_form_text(item.form);
        if (!item.has_settings)
            print_text(stdout, text_cli_settings_default_line, item.record.c_str(), form.c_str());
        else if (!item.listed)
            print_text(stdout, text_cli_settings_unlisted_line, item.record.c_str(), form.c_str());
        else
            print_text(stdout, text_cli_settings_line, item.record.c_str(), form.c_str());
    }
    return gmtool_ok;
}

#include "cli/picture_commands.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "cli/arguments.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console_output.h"
#include "workflows/pictures.h"

namespace {

struct picture_arguments {
    bool allow_width = false;
    bool allow_palette = false;
    bool allow_bpp = false;
    bool allow_names = false;
    bool allow_force = false;
    bool force = false;
    int bpp = 0;
    int tiles_per_row = 16;
    picture_palette_choice palette;
    std::vector<std::string> names;
};

// Fills args from words. Returns 0, or gmtool_usage after printing the reason.
int parse_picture_arguments(const std::vector<const char*>& words, picture_arguments& args)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const char* word = words[i];
        bool takes_value = (args.allow_bpp && std::strcmp(word, "--bpp") == 0) ||
                           (args.allow_width && std::strcmp(word, "--width") == 0) ||
                           (args.allow_palette && (std::strcmp(word, "--palette") == 0 ||
                                                   std::strcmp(word, "--palette-rom") == 0 ||
                                                   std::strcmp(word, "--palette-row") == 0));
        if (args.allow_force && std::strcmp(word, "--force") == 0) {
            args.force = true;
            continue;
        }
        if (!takes_value) {
            if (word[0] == '-' || !args.allow_names)
                return usage(formatted(text_cli_bad_argument, word));
            args.names.push_back(word);
            continue;
        }
        if (i + 1 >= words.size())
            return usage(text_cli_missing_arguments);
        const char* value = words[++i];
        uint64_t number = 0;
        if (std::strcmp(word, "--bpp") == 0) {
            if (!parse_number(value, 10, 8, number) || !valid_depth(static_cast<int>(number)))
                return usage(formatted(text_cli_bad_value, word, value));
            args.bpp = static_cast<int>(number);
        } else if (std::strcmp(word, "--width") == 0) {
            if (!parse_number(value, 10, 256, number) || number == 0)
                return usage(formatted(text_cli_bad_value, word, value));
            args.tiles_per_row = static_cast<int>(number);
        } else if (std::strcmp(word, "--palette-row") == 0) {
            if (!parse_number(value, 10, 255, number))
                return usage(formatted(text_cli_bad_value, word, value));
            args.palette.row = static_cast<int>(number);
        } else {
            if (args.palette.source != palette_grey)
                return usage(formatted(text_cli_bad_argument, word));
            if (std::strcmp(word, "--palette") == 0) {
                args.palette.source = palette_from_file;
                args.palette.file = value;
            } else {
                if (!parse_number(value, 16, 0xFFFFFF, number))
                    return usage(formatted(text_cli_bad_value, word, value));
                args.palette.source = palette_from_rom;
                args.palette.rom_address = static_cast<uint32_t>(number);
            }
        }
    }
    return 0;
}

// A job that failed after writing some files says how many.
int picture_job_failed(const pictures_report& report)
{
    failed();
    if (report.written > 0)
        print_text(stderr, text_cli_written_before_failure, report.written);
    return gmtool_failed;
}

}  // namespace

int run_png_command(const std::vector<const char*>& words)
{
    picture_arguments args;
    args.allow_bpp = args.allow_width = args.allow_palette = args.allow_names = args.allow_force = true;
    if (parse_picture_arguments(words, args) != 0)
        return gmtool_usage;
    picture_export_options options;
    options.bpp = args.bpp ? args.bpp : 4;
    options.tiles_per_row = args.tiles_per_row;
    options.palette = args.palette;
    options.graphics = args.names;
    options.keep_edited_pictures = !args.force;
    pictures_report report;
    if (export_pictures(options, &report) != 0) {
        picture_job_failed(report);
        if (!report.edited_files.empty())
            emit_text(stderr, text_cli_force_pictures_hint);
        return gmtool_failed;
    }
    print_text(stdout, text_cli_pictures_written, report.written, report.place.c_str());
    return gmtool_ok;
}

int run_bin_command(const std::vector<const char*>& words)
{
    picture_arguments args;
    args.allow_bpp = args.allow_names = true;
    if (parse_picture_arguments(words, args) != 0)
        return gmtool_usage;
    picture_import_options options;
    options.bpp = args.bpp;
    options.graphics = args.names;
    pictures_report report;
    if (import_pictures(options, &report) != 0)
        return picture_job_failed(report);
    for (const std::string& path : report.unchecked_colours)
        print_text(stderr, text_cli_colour_order_unchecked, path.c_str());
    print_text(stdout, text_cli_graphics_written, report.written, report.place.c_str());
    return gmtool_ok;
}

int run_catalog_command(const std::vector<const char*>& words)
{
    picture_arguments args;
    args.allow_palette = true;
    if (parse_picture_arguments(words, args) != 0)
        return gmtool_usage;
    pictures_report report;
    if (write_catalogue(args.palette, &report) != 0)
        return failed();
    for (const std::string& path : report.without_preview)
        print_text(stderr, text_cli_without_preview, path.c_str());
    print_text(stdout, text_cli_catalog_written, report.written, report.place.c_str());
    return gmtool_ok;
}

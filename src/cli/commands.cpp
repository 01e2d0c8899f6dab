/*
 * Turns a gmtool command line into one call of a core job, prints what came of it and returns the
 * exit status. Control enters at gmtool_main, which routes diagnostics first; run_command then
 * finds the command row by its word, parses the remaining words and calls the row's run function.
 * The job functions fill a report, and the print helpers read that report afterwards without
 * changing it. Results go to standard output, while hints and warnings go to standard error. The
 * run functions index their operands directly, so they rely on parse_command having settled how
 * many there are.
 */
#include "cli/commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/hex.h"
#include "base/messages.h"
#include "base/version.h"
#include "cli/arguments.h"
#include "cli/cli_texts.h"
#include "cli/console_output.h"
#include "cli/counted_lines.h"
#include "cli/options.h"
#include "patch/patch_formats.h"
#include "cli/runners.h"
#include "codec/lz.h"
#include "rom/snes_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"
#include "workflows/rom_jobs/rom_jobs_texts.h"
#include "workflows/rom_jobs/rom_space.h"

namespace {

// The dry run's report: each graphic's sizes, then the room left, only for a
// layout that would be written, or how much is missing when it does not fit.
void print_dry_run(const insert_report& report, int result)
{
    // The sizes are passed twice because the format text takes them twice; the argument list and
    // that text have to change together.
    for (const insert_placement& placement : report.placements)
        print_text(stdout, text_cli_dry_run_graphic, placement.entry_address, placement.unpacked_size,
                    placement.unpacked_size, placement.packed_size, placement.packed_size);
    unsigned long long used = report.used;
    unsigned long long maximum = report.effective_maximum;
    // With 100 used of 120 and result 0, the line reports 20 left. With 130 used it reports 10
    // missing, although result is a failure. A failure with used within maximum had some other
    // cause, so a line about room left would mislead and is not printed.
    if (result == 0 || used > maximum)
        emit_text(stdout, dry_run_total_line(used, report.effective_maximum, report.effective_position).c_str());
}

// Which position and maximum insertion used, and where each came from.
void print_settings_used(const insert_report& report)
{
    // The order of the tests is the precedence: a value given on the command line hides one from
    // the project, and the default is named only when neither flag is set. The maximum below
    // follows the same order.
    const char* position = report.position_explicit      ? "--position"
                           : report.position_from_project ? text_cli_setting_from_project
                                                          : text_cli_setting_default;
    const char* maximum = report.maximum_explicit      ? "--max"
                          : report.maximum_from_project ? text_cli_setting_from_project
                                                        : text_cli_setting_default;
    print_text(stdout, text_cli_settings_used, report.effective_position, position, report.effective_maximum, maximum);
}

// A patch made from the clean ROM: the line that names it.
void print_insertion_patch(const insert_report& report, const insert_options& options)
{
    // The size is cast because print_text is variadic: the compiler does not convert the argument
    // to the width the format reads.
    print_text(stdout, text_cli_insert_patch_written, patch_format_info(options.patch_type).name,
               options.patch_path.c_str(), static_cast<unsigned long long>(report.patch_size),
               report.clean_rom_path.c_str(), report.rom_path.c_str());
}

// The hints a failed insertion adds on standard error.
void print_insert_hints(const insert_report& report)
{
    // failure holds a single reason, so one hint at most is printed. Other reasons add nothing to
    // the message already given.
    if (report.failure == insert_rom_missing)
        emit_text(stderr, text_cli_rom_hint);
    if (report.failure == insert_length_refused)
        emit_text(stderr, text_cli_resize_hint);
    if (report.failure == insert_clean_rom_missing)
        emit_text(stderr, text_cli_from_hint);
}

// Gives the wording for how a graphic was placed. Two kinds, placement_laid and placement_in_free,
// share the final return.
const char* placement_kind_text(insert_placement_kind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added. Until it gets its own case, a new kind would read as placed in
    // free room.
    switch (kind) {
    case placement_in_place: return text_cli_changed_in_place;
    case placement_shared: return text_cli_changed_shared;
    case placement_moved: return text_cli_changed_moved;
    case placement_laid:
    case placement_in_free: break;
    }
    return text_cli_changed_in_free;
}

// --only-changed: each graphic written (how, where, old and new packed
// size), then the bytes written and the free room left.
void print_changed(const insert_report& report)
{
    for (const insert_placement& p : report.placements)
        print_text(stdout, text_cli_changed_graphic, p.entry_address, placement_kind_text(p.kind), p.old_pointer,
                   p.new_pointer, p.old_packed_size, p.old_packed_size, p.packed_size, p.packed_size);
    // The number of placements serves as the count of graphics written; those left alone are not
    // in the list and come from report.unchanged.
    emit_text(stdout, changed_totals_line(static_cast<int>(report.placements.size()), report.unchanged,
                                          report.data_written, report.pointers_written, report.area_free)
                          .c_str());
}

// Prints a range with its last byte rather than its exclusive end: begin 0x100 and end 0x180 show
// 100 and 17F. The range must not be empty, since end - 1 would then fall before begin. The
// callers write the newline, which lets print_streams add records and remarks to the same entry.
void print_extent_line(const byte_range& e)
{
    typedef unsigned long long ull;
    print_text(stdout, text_cli_space_extent, static_cast<ull>(e.begin), static_cast<ull>(e.end - 1),
               static_cast<ull>(e.size()), static_cast<ull>(e.size()));
}

// The streams of one side of the area (inside it or not), one line each.
void print_streams(const rom_space_map& map, bool in_area)
{
    // The heading is printed before the search, so a side without streams still shows its title,
    // followed by the text for none.
    emit_text(stdout, in_area ? text_cli_space_in_area : text_cli_space_outside_area);
    bool any = false;
    for (const space_stream& s : map.streams) {
        // Any overlap counts as inside, so a stream that straddles the border of the area is
        // listed with the inside ones. As the two calls in run_space pass opposite values, a
        // stream appears in exactly one of the two lists.
        if (ranges_overlap(s.extent, map.area) != in_area)
            continue;
        any = true;
        print_extent_line(s.extent);
        for (uint32_t record : s.records)
            print_text(stdout, text_cli_space_record, record);
        // Several records pointing to one stream mean that changing its bytes changes the graphic
        // for all of them, hence the extra remark with their number.
        if (s.records.size() > 1)
            print_text(stdout, text_cli_space_shared, static_cast<int>(s.records.size()));
        if (!s.decodes)
            emit_text(stdout, text_cli_space_damaged);
        emit_text(stdout, "\n");
    }
    // Testing map.streams.empty() would not do here, because the map may hold streams that all
    // belong to the other side.
    if (!any)
        emit_text(stdout, text_cli_space_none);
}

// Each record whose size field --resize rewrites: said on standard error.
void warn_resized(const insert_report& report)
{
    for (const insert_placement& placement : report.placements) {
        // A placement whose size field stays as it was has nothing to announce.
        if (!placement.resized)
            continue;
        emit_text(stderr, resized_line(placement.entry_address, placement.unpacked_size, placement.declared_size,
                                       placement.file_name).c_str());
    }
}

// The checksum hint belongs to a ROM that was written: not to a dry run, nor
// to a patch alone (its target is what a player makes, not a file here).
void warn_checksum(const insert_report& report, const insert_options& options)
{
    // A patch without an output path leaves no ROM behind, so --patch alone gives false, --patch
    // with --output gives true, and a plain insertion gives true unless it was a dry run or
    // changed nothing.
    bool rom_written = !options.dry_run && !report.nothing_changed &&
                       (options.patch_path.empty() || !options.output_path.empty());
    if (rom_written && !report.checksum_matches)
        emit_text(stderr, text_cli_checksum_hint);
}

// The end of --only-changed: the failure with its hint, or what was written.
int report_changed(const insert_report& report, int result, const insert_options& options)
{
    if (result != 0) {
        // Called ahead of the hints so that whatever it prints comes before them. Its return value
        // is not needed, as the status is fixed below.
        failed();
        print_insert_hints(report);
        return gmtool_failed;
    }
    print_changed(report);
    // A dry run stops here: the lines below name files as written, and none was.
    if (options.dry_run) {
        print_settings_used(report);
        return gmtool_ok;
    }
    // The patch is looked at before nothing_changed, so a run with --patch names its patch even
    // when no graphic differed. The ROM line joins it only when an output path was asked for as
    // well.
    if (!options.patch_path.empty()) {
        print_insertion_patch(report, options);
        if (!options.output_path.empty())
            print_text(stdout, text_cli_changed_written, report.written_path.c_str());
    } else if (report.nothing_changed)
        print_text(stdout, text_cli_nothing_changed, report.rom_path.c_str());
    else if (report.backup_path.empty())
        print_text(stdout, text_cli_changed_written, report.written_path.c_str());
    else
        print_text(stdout, text_cli_changed_written_backup, report.written_path.c_str(), report.backup_path.c_str());
    print_settings_used(report);
    warn_checksum(report, options);
    return gmtool_ok;
}

int unknown_command(const char* word)
{
    // A null result means there is no command to suggest, and the message then names only the word
    // that was typed.
    const char* nearest = nearest_command(word);
    if (nearest)
        return usage(format_text(text_cli_did_you_mean, word, nearest));
    return usage(format_text(text_cli_unknown_command, word));
}

}  // namespace

int run_extract(const parsed_command& args)
{
    extract_options options;
    // Protection of edited files is the default; --force is what turns it off.
    options.keep_edited_files = !args.given("--force");
    const std::vector<const char*>& positional = args.operands;
    // The ROM is read by the name given; data.xml records it made absolute, so
    // that insertion finds it whatever folder it later runs in.
    rom_image rom;
    if (open_game_rom(rom, positional[0]) != 0)
        return failed();
    // Done between the open and the extraction: the open uses the name as typed, while
    // extract_graphics receives the absolute one.
    set_path(rom, absolute_path(positional[0]).c_str());
    extract_report report;
    if (extract_graphics(rom, options, &report) != 0) {
        failed();
        // The hint about --force is useful only when edited files stood in the way, which a filled
        // list tells; another failure leaves just its own message.
        if (!report.edited_files.empty())
            emit_text(stderr, force_hint_line(report.edited_files.size()).c_str());
        return gmtool_failed;
    }
    // The folder and project names are relative to the working folder, so they are made absolute
    // to show the user where the files really are.
    emit_text(stdout,
              extracted_line(report.graphics_written, absolute_path(graphics_folder), absolute_path(project_file_name))
                  .c_str());
    return gmtool_ok;
}

// Collects settings and options, refuses combinations that make no sense, runs the job and then
// reports in one of two styles, with --only-changed having its own.
int run_insert(const parsed_command& args)
{
    insert_settings_record settings;  // the dialog's defaults, 180000 and 10CC8A
    insert_options options;
    // The current value is passed as the fallback, so the default survives when the option is
    // absent.
    settings.compressed_data_position =
        static_cast<uint32_t>(args.number("--position", settings.compressed_data_position));
    settings.max_compressed_size = static_cast<uint32_t>(args.number("--max", settings.max_compressed_size));
    if (args.given("--output"))
        options.output_path = args.text("--output");
    if (args.given("--patch")) {
        options.patch_path = args.text("--patch");
        // The extension tells the format; any other name gets the first, BPS.
        if (const patch_format_row* row = patch_format_of_path(options.patch_path.c_str()))
            options.patch_type = row->format;
    }
    if (args.given("--optimal"))
        options.method = lz_optimal;
    options.dry_run = args.given("--dry-run");
    options.fix_checksum = args.given("--fix-checksum");
    if (args.given("--rom"))
        options.rom_path = args.text("--rom");
    options.backup = !args.given("--no-backup");
    options.resize = args.given("--resize");
    options.only_changed = args.given("--only-changed");
    options.share_identical = args.given("--share-identical");
    // These refusals come before insert_graphics, so a usage error leaves the ROM and the patch
    // untouched.
    if (options.share_identical && !options.only_changed)
        return usage(text_cli_share_needs_changed);
    if (args.given("--from") && !args.given("--patch"))
        return usage(text_cli_from_needs_patch);
    // The numbers alone cannot show whether the user chose them: --position with the default
    // address looks the same as no option. These flags keep the difference, and the settings line
    // later depends on it.
    options.position_explicit = args.given("--position");
    options.maximum_explicit = args.given("--max");
    if (args.given("--from"))
        options.from_path = args.text("--from");
    insert_report report;
    int result = insert_graphics(settings, options, &report);
    // Placed before the --only-changed branch so that both styles of report, and dry runs too,
    // give this warning.
    if (result == 0)
        warn_resized(report);
    if (options.only_changed)
        return report_changed(report, result, options);
    // Printed even when the job failed, provided all graphics were packed, because the sizes are
    // what the user needs to make them fit. The result is passed on to decide about the total
    // line.
    if (options.dry_run && report.packed_all)
        print_dry_run(report, result);
    if (result != 0) {
        failed();
        print_insert_hints(report);
        unsigned long long used = report.used;
        unsigned long long maximum = report.effective_maximum;
        // The comparison also protects the subtraction, which is unsigned and would wrap if used
        // were smaller. With 1040 used and a maximum of 1000, the line says 40 are missing.
        if (report.packed_all && used > maximum)
            emit_text(stderr, insert_missing_line(used - maximum, options.method == lz_optimal).c_str());
        return gmtool_failed;
    }
    // The order of these cases matters. A patch is reported first, then an insertion that changed
    // nothing, then a written ROM. A dry run that would change something matches none of them,
    // since print_dry_run has already spoken for it.
    if (!options.dry_run && !options.patch_path.empty()) {
        print_text(stdout, "%s\n", text_compress_success);
        print_insertion_patch(report, options);
        if (!options.output_path.empty()) {
            uint32_t used = static_cast<uint32_t>(report.used);
            emit_text(stdout, insert_done_line(report.written_path, "", used, report.effective_maximum).c_str());
        }
    } else if (report.nothing_changed) {
        print_text(stdout, text_cli_nothing_changed, report.rom_path.c_str());
    } else if (!options.dry_run) {
        print_text(stdout, "%s\n", text_compress_success);
        uint32_t used = static_cast<uint32_t>(report.used);
        emit_text(stdout, insert_done_line(report.written_path, report.backup_path, used, report.effective_maximum).c_str());
    }
    print_settings_used(report);
    warn_checksum(report, options);
    return gmtool_ok;
}

// gmtool space: where the data lies in the project's ROM.
int run_space(const parsed_command& args)
{
    insert_settings_record settings;
    settings.compressed_data_position =
        static_cast<uint32_t>(args.number("--position", settings.compressed_data_position));
    settings.max_compressed_size = static_cast<uint32_t>(args.number("--max", settings.max_compressed_size));
    project_space_report report;
    // Whether the two options were given is passed separately, because the settings hold a value
    // in either case. The report returns the position and maximum in effect, which are printed at
    // the end.
    if (map_project_space(settings, report, args.given("--position"), args.given("--max")) != 0)
        return failed();
    const rom_space_map& map = report.map;
    typedef unsigned long long ull;
    // The area is shown by its last byte, like the extents, but it may be empty: when end does not
    // exceed begin, begin is printed in both places instead of an address before it.
    print_text(stdout, text_cli_space_head, report.rom_path.c_str(), static_cast<ull>(map.image_size),
               static_cast<ull>(map.image_size), static_cast<ull>(map.area.begin),
               static_cast<ull>(map.area.end > map.area.begin ? map.area.end - 1 : map.area.begin),
               static_cast<ull>(map.area.size()), static_cast<ull>(map.area.size()));
    print_streams(map, true);
    print_streams(map, false);
    emit_text(stdout, text_cli_space_free);
    for (const byte_range& e : map.free) {
        // A free range has no records to follow it, so its line is ended at once.
        print_extent_line(e);
        emit_text(stdout, "\n");
    }
    if (map.free.empty())
        emit_text(stdout, text_cli_space_none);
    print_text(stdout, text_cli_space_totals, static_cast<ull>(map.image_stream_bytes),
               static_cast<ull>(map.image_stream_bytes), static_cast<ull>(map.area_stream_bytes),
               static_cast<ull>(map.area_stream_bytes), static_cast<ull>(map.area_reserved_bytes),
               static_cast<ull>(map.area_reserved_bytes), static_cast<ull>(map.area_free_bytes),
               static_cast<ull>(map.area_free_bytes), static_cast<int>(map.free.size()));
    // The same precedence as in print_settings_used, except that the explicit case is read from
    // args.
    print_text(stdout, text_cli_settings_used, report.position,
               args.given("--position") ? "--position"
               : report.position_from_project ? text_cli_setting_from_project
                                              : text_cli_setting_default,
               report.maximum,
               args.given("--max") ? "--max" : report.maximum_from_project ? text_cli_setting_from_project
                                                                         : text_cli_setting_default);
    return gmtool_ok;
}

int run_pack(const parsed_command& args)
{
    // If both options are present, --reference wins; with neither, the fast method is used.
    lz_method method = args.given("--reference") ? lz_reference : args.given("--optimal") ? lz_optimal : lz_fast;
    const std::vector<const char*>& positional = args.operands;
    pack_report report;
    if (pack_file(positional[0], positional[1], method, &report) != 0)
        return failed();
    emit_text(stdout, packed_line(report.unpacked, report.packed).c_str());
    return gmtool_ok;
}

int run_unpack(const parsed_command& args)
{
    const std::vector<const char*>& words = args.operands;
    uint64_t address_value = 0;
    uint64_t size_value = 0;
    // Both numbers are read as hexadecimal, so 10CC8A means 0x10CC8A, and are limited to 0xFFFFFF.
    // That limit is what makes the casts to 32 bits below lossless.
    if (!read_whole_number(words[1], 16, 0xFFFFFF, address_value))
        return usage(format_text(text_cli_bad_value, "ENDERECO", words[1]));
    if (!read_whole_number(words[2], 16, 0xFFFFFF, size_value))
        return usage(format_text(text_cli_bad_value, "TAMANHO", words[2]));
    uint32_t address = static_cast<uint32_t>(address_value);
    uint32_t declared_size = static_cast<uint32_t>(size_value);
    unpack_report report;
    if (unpack_stream(words[0], address, declared_size, words[3], &report) != 0)
        return failed();
    emit_text(stdout, unpacked_line(address, report.produced, report.consumed).c_str());
    return gmtool_ok;
}

int run_help(const parsed_command& args)
{
    if (args.operands.empty()) {
        emit_text(stdout, usage_text().c_str());
        return gmtool_ok;
    }
    // An unknown name after help gets the same suggestion and status as an unknown command, rather
    // than the general usage text.
    const command_row* command = find_command(args.operands[0]);
    if (!command)
        return unknown_command(args.operands[0]);
    emit_text(stdout, command_help(*command).c_str());
    return gmtool_ok;
}

int run_version(const parsed_command&)
{
    print_text(stdout, "gmtool %s\n", gm_version);
    return gmtool_ok;
}

namespace {

int run_command(int argc, char** argv)
{
    // This must come before argv[1] is used, and it also ensures that argv + 2 below does not pass
    // the end of the arguments.
    if (argc < 2)
        return usage(text_cli_missing_arguments);
    const command_row* command = find_command(argv[1]);
    if (!command)
        return unknown_command(argv[1]);
    // Only the pointers are copied, so the words stay valid as long as argv does. With just a
    // command and no more words, the range is empty.
    std::vector<const char*> words(argv + 2, argv + argc);
    parsed_command args;
    if (parse_command(*command, words, args) != 0)
        return gmtool_usage;
    return command->run(args);
}

}  // namespace

int gmtool_main(int argc, char** argv)
{
    // Comes first so that diagnostics from parsing and from the jobs already have their way to
    // standard error.
    route_diagnostics_to_console();
    // The jobs catch what they can meet; this is the last guard, so that no
    // failure ends the program without its message.
    try {
        int status = run_command(argc, argv);
        // Pushes out buffered results before the status is returned.
        std::fflush(stdout);
        return status;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler has to stand first or the
        // general one would take it.
        report_failure(text_no_memory);
    } catch (const std::exception& e) {
        report_failure(text_unexpected_exception, e.what());
    }
    return failed();
}

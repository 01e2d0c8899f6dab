// gmtool patch, apply and info: patches to publish and what a release note
// says about a ROM; each format from its row of the patch layer's table.
#include <string>

#include "base/messages.h"
#include "cli/arguments.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console_output.h"
#include "cli/options.h"
#include "cli/runners.h"
#include "patch/patch_formats.h"
#include "patch/patch_texts.h"
#include "workflows/releases/combine.h"
#include "workflows/releases/patch_files.h"
#include "workflows/releases/patch_info.h"
#include "workflows/releases/release.h"
#include "workflows/releases/releases_texts.h"

namespace {

// Shared by patch and release, with the label telling which image is meant. The temporary string
// from hex_text lives until the call ends, so its c_str() is valid while the line is printed.
void print_digests(const char* label, const digest_set& d, uint64_t size)
{
    print_text(stdout, text_cli_patch_digests, label, d.crc32, hex_text(d.sha1).c_str(),
               static_cast<unsigned long long>(size));
}

}  // namespace

// The operands are the original ROM, the modified one and the patch to write. They are indexed
// without a check, so the command's row must require all three.
int run_patch(const parsed_command& args)
{
    const patch_format_row* chosen = nullptr;
    // The row is taken by reference because chosen keeps its address, which the clash test below
    // compares with the one from patch_format_of_path. If several format options came through, the
    // last row in the table would win.
    for (const patch_format_row& row : patch_formats)
        if (row.option != nullptr && args.given(row.option))
            chosen = &row;
    const std::vector<const char*>& positional = args.operands;
    const patch_format_row* named = patch_format_of_path(positional[2]);
    // Tested before make_patch_file runs, so a clash between option and extension writes nothing.
    // A name with no known extension leaves named null and goes with any option.
    if (chosen != nullptr && named != nullptr && named != chosen)
        return usage(format_text(text_cli_patch_format_clash, positional[2], chosen->option));
    // Without an option or a known extension: the first row, BPS, the format to recommend.
    const patch_format_row& row = chosen != nullptr ? *chosen : named != nullptr ? *named : patch_formats[0];
    patch_format format = row.format;
    make_patch_report report;
    if (make_patch_file(positional[0], positional[1], positional[2], format, &report) != 0)
        return failed();
    // Notes and warnings go to stderr and leave the result at gmtool_ok; the lines on stdout
    // describe the patch.
    if (!report.clean_rom_path.empty())
        print_text(stderr, text_cli_patch_from_clean, positional[0], report.clean_rom_path.c_str());
    print_text(stdout, text_cli_patch_written, row.name, positional[2],
               static_cast<unsigned long long>(report.patch_size));
    print_digests(text_cli_patch_source, report.source, report.source_size);
    print_digests(text_cli_patch_result, report.result, report.result_size);
    if (report.original_odd_size)
        print_text(stderr, text_cli_odd_size, positional[0]);
    if (report.modified_odd_size)
        print_text(stderr, text_cli_odd_size, positional[1]);
    // For formats with this rule one warning is enough: when both ROMs are headered, the original
    // is the one named.
    if (row.header_rule == patch_header_rule::whole_file) {
        if (report.original_headered)
            print_text(stderr, text_patch_headered_made, positional[0], row.name);
        else if (report.modified_headered)
            print_text(stderr, text_patch_headered_made, positional[1], row.name);
    }
    return gmtool_ok;
}

// The second operand is the ROM, which is why the warnings below name words[1].
int run_apply(const parsed_command& args)
{
    const std::vector<const char*>& words = args.operands;
    apply_patch_report report;
    if (apply_patch_file(words[0], words[1], words[2], &report) != 0)
        return failed();
    // The row comes from the format in the report, not from the patch file's name, so the messages
    // and the rules below follow what was applied.
    const patch_format_row& row = patch_format_info(report.format);
    print_text(stdout, text_cli_applied, row.name, report.written_path.c_str(),
               static_cast<unsigned long long>(report.output_size), report.output_crc32);
    if (report.header_kept)
        emit_text(stdout, text_cli_header_restored);
    if (report.rom_odd_size)
        print_text(stderr, text_cli_odd_size, words[1]);
    if (row.header_rule == patch_header_rule::whole_file && report.rom_headered)
        print_text(stderr, text_patch_headered_applied, words[1], row.name);
    // At most one of these is shown: the format has no checksums at all, or it has them but the
    // source was not checked against one.
    if (!row.checksums)
        print_text(stderr, text_patch_no_checksum, row.name);
    else if (!report.source_checked)
        emit_text(stderr, text_patch_source_unchecked);
    return gmtool_ok;
}

int run_info(const parsed_command& args)
{
    const std::vector<const char*>& words = args.operands;
    // The whole text is gathered first and printed after success, so a failed run shows none of
    // it.
    std::string text;
    if (file_info_text(words[0], text) != 0)
        return failed();
    emit_text(stdout, text.c_str());
    return gmtool_ok;
}

int run_release(const parsed_command& args)
{
    // Each text below is null when its option is absent, and the field then keeps the default of
    // release_options. An empty value that the parser let through still replaces that default.
    release_options options;
    if (const char* name = args.text("--name"))
        options.given.name = name;
    if (const char* version = args.text("--version"))
        options.given.version = version;
    if (const char* authors = args.text("--authors"))
        options.given.authors = authors;
    if (const char* from = args.text("--from"))
        options.clean_path = from;
    if (!args.operands.empty())
        options.folder = args.operands[0];
    options.with_ips = args.given("--ips");
    options.force = args.given("--force");
    options.insertion.fix_checksum = args.given("--fix-checksum");
    // The fast method is used unless --optimal asks for the other.
    options.insertion.method = args.given("--optimal") ? lz_optimal : lz_fast;
    options.insertion.only_changed = args.given("--only-changed");
    release_report report;
    if (make_release(options, report) != 0)
        return failed();
    // Joins the written names with commas: two names a and b become "a, b", and a single one stays
    // bare.
    std::string names;
    for (const std::string& name : report.written)
        names += (names.empty() ? "" : ", ") + name;
    print_text(stdout, text_cli_release_written, report.folder.c_str(), names.c_str());
    print_digests(text_cli_release_clean, report.build.clean, report.build.clean_image_size);
    print_digests(text_cli_patch_result, report.build.result, report.build.result_image_size);
    // A patch too large for IPS is a warning here and not a failure: the release has been made and
    // the status stays gmtool_ok.
    if (report.build.ips_too_large)
        emit_text(stderr, text_release_ips_too_large);
    return gmtool_ok;
}

// The first operand is the clean ROM, the last the output, and those between are the patches in
// the order typed.
int run_combine(const parsed_command& args)
{
    const std::vector<const char*>& words = args.operands;
    const char* clean = words.front();
    const char* output = words.back();
    // Needs at least two words, which the command's row has to ensure. With exactly two the list
    // is empty; with one the range would run backwards.
    std::vector<const char*> patches(words.begin() + 1, words.end() - 1);
    combine_options options;
    options.as_patch = args.given("--patch");
    // Without a known extension: the first row, BPS, the format to recommend.
    if (const patch_format_row* named = options.as_patch ? patch_format_of_path(output) : nullptr)
        options.format = named->format;
    combine_report report;
    if (combine_patch_files(clean, patches, output, options, report) != 0)
        return failed();
    std::string order;
    for (const combine_step& step : report.order) {
        if (!order.empty())
            order += ", ";
        // Both numbers in a step are indexes into patches, so that list must keep its order until
        // here. A negative based_on means the patch rests on no other; patch 1 with based_on 0 is
        // shown as patches[1] on patches[0].
        order += step.based_on < 0 ? format_text(text_cli_combine_step, patches[step.patch])
                                   : format_text(text_cli_combine_step_on, patches[step.patch],
                                                 patches[static_cast<size_t>(step.based_on)]);
    }
    print_text(stdout, text_cli_combine_order, order.c_str());
    unsigned long long size = report.result_size;
    // With --patch the line gives the patch's size as well as the result's. For a ROM it tells how
    // many bytes changed, with a separate text for exactly one.
    if (options.as_patch)
        print_text(stdout, text_cli_combine_patch_written, patch_format_info(options.format).name, output,
                   static_cast<unsigned long long>(report.patch_size), size, report.result_crc);
    else if (report.bytes_changed == 1)
        print_text(stdout, text_cli_combine_written_one, output, size, report.result_crc);
    else
        print_text(stdout, text_cli_combine_written, output, size, report.result_crc,
                   static_cast<unsigned long long>(report.bytes_changed));
    return gmtool_ok;
}

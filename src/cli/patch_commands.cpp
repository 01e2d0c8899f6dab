#include "cli/patch_commands.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "cli/arguments.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console_output.h"
#include "cli/options.h"
#include "cli/runners.h"
#include "patch/patch_texts.h"
#include "workflows/releases/patch_files.h"
#include "workflows/releases/combine.h"
#include "workflows/releases/patch_info.h"

namespace {

const char* format_name(patch_format format) { return patch_format_name(format); }

}  // namespace

const char* patch_format_name(int format)
{
    switch (static_cast<patch_format>(format)) {
    case patch_bps:
        return "BPS";
    case patch_ups:
        return "UPS";
    case patch_vcdiff:
        return "xdelta (VCDIFF)";
    case patch_ips:
        break;
    }
    return "IPS";
}

namespace {

void print_digests(const char* label, const digest_set& d, uint64_t size)
{
    print_text(stdout, text_cli_patch_digests, label, d.crc32, hex_text(d.sha1).c_str(),
               static_cast<unsigned long long>(size));
}

}  // namespace

bool patch_format_of_name(const char* path, int& format)
{
    size_t length = std::strlen(path);
    size_t dot = length;
    while (dot > 0 && path[dot - 1] != '.' && path[dot - 1] != '/' && path[dot - 1] != '\\')
        --dot;
    if (dot == 0 || path[dot - 1] != '.')
        return false;
    std::string ext;
    for (size_t i = dot; i < length; ++i)
        ext.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(path[i]))));
    if (ext == "bps")
        format = patch_bps;
    else if (ext == "ips")
        format = patch_ips;
    else if (ext == "ups")
        format = patch_ups;
    else if (ext == "xdelta" || ext == "vcdiff" || ext == "xd3")
        format = patch_vcdiff;
    else
        return false;
    return true;
}

int run_patch(const parsed_command& args)
{
    int chosen = args.given("--bps") ? patch_bps : args.given("--ips") ? patch_ips : args.given("--ups") ? patch_ups : -1;
    const std::vector<const char*>& positional = args.operands;
    int named = -1;
    bool has_name = patch_format_of_name(positional[2], named);
    if (chosen >= 0 && has_name && named != chosen)
        return usage(format_text(text_cli_patch_format_clash, positional[2],
                                 chosen == patch_bps ? "--bps" : chosen == patch_ips ? "--ips" : "--ups"));
    // Without an option or a known extension: BPS, the format to recommend.
    patch_format format = static_cast<patch_format>(chosen >= 0 ? chosen : has_name ? named : patch_bps);
    make_patch_report report;
    if (make_patch_file(positional[0], positional[1], positional[2], format, &report) != 0)
        return failed();
    print_text(stdout, text_cli_patch_written, format_name(format), positional[2],
               static_cast<unsigned long long>(report.patch_size));
    print_digests(text_cli_patch_source, report.source, report.source_size);
    print_digests(text_cli_patch_result, report.result, report.result_size);
    if (report.original_odd_size)
        print_text(stderr, text_cli_odd_size, positional[0]);
    if (report.modified_odd_size)
        print_text(stderr, text_cli_odd_size, positional[1]);
    if (format == patch_ips) {
        if (report.original_headered)
            print_text(stderr, text_ips_headered_made, positional[0]);
        else if (report.modified_headered)
            print_text(stderr, text_ips_headered_made, positional[1]);
    }
    return gmtool_ok;
}

int run_apply(const parsed_command& args)
{
    const std::vector<const char*>& words = args.operands;
    apply_patch_report report;
    if (apply_patch_file(words[0], words[1], words[2], &report) != 0)
        return failed();
    print_text(stdout, text_cli_applied, format_name(report.format), report.written_path.c_str(),
               static_cast<unsigned long long>(report.output_size), report.output_crc32);
    if (report.header_kept)
        emit_text(stdout, text_cli_header_restored);
    if (report.rom_odd_size)
        print_text(stderr, text_cli_odd_size, words[1]);
    if (report.format == patch_ips) {
        if (report.rom_headered)
            print_text(stderr, text_ips_headered_applied, words[1]);
        emit_text(stderr, text_ips_no_checksum);
    } else if (!report.source_checked) {
        emit_text(stderr, text_vcdiff_no_checksum);
    }
    return gmtool_ok;
}

int run_info(const parsed_command& args)
{
    const std::vector<const char*>& words = args.operands;
    std::string text;
    if (file_info_text(words[0], text) != 0)
        return failed();
    emit_text(stdout, text.c_str());
    return gmtool_ok;
}

int run_combine(const parsed_command& args)
{
    const std::vector<const char*>& words = args.operands;
    const char* clean = words.front();
    const char* output = words.back();
    std::vector<const char*> patches(words.begin() + 1, words.end() - 1);
    combine_options options;
    options.as_patch = args.given("--patch");
    int named = patch_bps;
    // Without a known extension: BPS, the format to recommend.
    if (options.as_patch && patch_format_of_name(output, named))
        options.format = static_cast<patch_format>(named);
    combine_report report;
    if (combine_patch_files(clean, patches, output, options, report) != 0)
        return failed();
    std::string order;
    for (const combine_step& step : report.order) {
        if (!order.empty())
            order += ", ";
        order += step.based_on < 0 ? format_text(text_cli_combine_step, patches[step.patch])
                                   : format_text(text_cli_combine_step_on, patches[step.patch],
                                                 patches[static_cast<size_t>(step.based_on)]);
    }
    print_text(stdout, text_cli_combine_order, order.c_str());
    unsigned long long size = report.result_size;
    if (options.as_patch)
        print_text(stdout, text_cli_combine_patch_written, patch_format_name(options.format), output,
                   static_cast<unsigned long long>(report.patch_size), size, report.result_crc);
    else if (report.bytes_changed == 1)
        print_text(stdout, text_cli_combine_written_one, output, size, report.result_crc);
    else
        print_text(stdout, text_cli_combine_written, output, size, report.result_crc,
                   static_cast<unsigned long long>(report.bytes_changed));
    return gmtool_ok;
}

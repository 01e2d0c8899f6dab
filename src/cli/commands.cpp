#include "cli/commands.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/messages.h"
#include "base/version.h"
#include "cli/picture_commands.h"
#include "codec/lz.h"
#include "rom/snes_rom.h"
#include "workflows/workflows.h"

namespace fs = std::filesystem;

namespace {

struct arguments {
    std::vector<const char*> words;  // after the command name
};

// A usage error: the reason (already formatted) and the usage text.
int usage(const std::string& reason)
{
    std::fputs(reason.c_str(), stderr);
    std::fputs(text_cli_usage, stderr);
    return gmtool_usage;
}

template <typename... values>
std::string formatted(const char* format, values... args)
{
    char text[512];
    format_truncated(text, sizeof text, format, args...);
    return text;
}

// A job's failure: its message (the dialog's text, when it set one) on standard error.
int failed()
{
    const char* message = take_pending_message();
    if (*message)
        std::fprintf(stderr, "%s\n", message);
    return gmtool_failed;
}

int finish(int result) { return result == 0 ? gmtool_ok : failed(); }

// Hexadecimal without sign or blanks, "0x" allowed, at most `limit`.
bool parse_hex(const char* text, uint32_t limit, uint32_t& value)
{
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    if (*text == '\0')
        return false;
    uint64_t number = 0;
    for (; *text; ++text) {
        if (!std::isxdigit(static_cast<unsigned char>(*text)))
            return false;
        int digit = std::isdigit(static_cast<unsigned char>(*text)) ? *text - '0'
                                                                    : std::tolower(static_cast<unsigned char>(*text)) - 'a' + 10;
        number = number * 16 + static_cast<uint64_t>(digit);
        if (number > limit)
            return false;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

// Reads a whole file. Returns 0, or 1 with the failure reported (unreadable or empty).
int read_input_file(const char* path, std::vector<uint8_t>& bytes)
{
    int read = read_whole_file(path, bytes, LONG_MAX);
    if (read == file_empty)
        return report_failure(text_graphic_empty, path);
    if (read != file_read)
        return report_failure(text_graphic_unreadable, path);
    return 0;
}

int write_output_file(const char* path, const uint8_t* bytes, size_t count)
{
    if (write_whole_file(path, bytes, count) != file_written)
        return report_failure(text_graphic_write_failed, path);
    return 0;
}

int run_extract(const arguments& args)
{
    if (args.words.size() < 1)
        return usage(text_cli_missing_arguments);
    if (args.words.size() > 1)
        return usage(formatted(text_cli_bad_argument, args.words[1]));
    // data.xml records where the ROM is, whatever folder insertion later runs in.
    std::error_code ec;
    fs::path absolute = fs::absolute(args.words[0], ec);
    std::string rom_path = ec ? std::string(args.words[0]) : absolute.string();
    if (open_game_rom(snes_rom, rom_path.c_str()) != 0)
        return failed();
    return finish(extract_graphics(snes_rom));
}

void print_dry_run(const insert_report& report)
{
    for (const insert_placement& placement : report.placements)
        std::printf(text_cli_dry_run_graphic, placement.entry_address, placement.unpacked_size,
                    placement.packed_size);
    unsigned long long used = report.used;
    unsigned long long maximum = report.effective_maximum;
    if (used <= maximum)
        std::printf(text_cli_dry_run_room_left, used, report.effective_maximum, report.effective_position,
                    maximum - used);
    else
        std::printf(text_cli_dry_run_missing, used, report.effective_maximum, report.effective_position,
                    used - maximum);
}

int run_insert(const arguments& args)
{
    insert_settings_record settings;  // the dialog's defaults, 180000 and 10CC8A
    insert_options options;
    for (size_t i = 0; i < args.words.size(); ++i) {
        const char* word = args.words[i];
        if (std::strcmp(word, "--position") == 0 || std::strcmp(word, "--max") == 0) {
            if (i + 1 >= args.words.size())
                return usage(text_cli_missing_arguments);
            uint32_t& field = word[2] == 'p' ? settings.compressed_data_position : settings.max_compressed_size;
            if (!parse_hex(args.words[++i], 0xFFFFFFFFu, field))
                return usage(formatted(text_cli_bad_value, word, args.words[i]));
        } else if (std::strcmp(word, "--optimal") == 0) {
            options.method = lz_optimal;
        } else if (std::strcmp(word, "--dry-run") == 0) {
            options.dry_run = true;
        } else if (std::strcmp(word, "--fix-checksum") == 0) {
            options.fix_checksum = true;
        } else {
            return usage(formatted(text_cli_bad_argument, word));
        }
    }
    insert_report report;
    int result = insert_graphics(settings, options, &report);
    if (options.dry_run && report.packed_all)
        print_dry_run(report);
    if (result == 0 && !options.dry_run)
        std::printf("%s\n", text_compress_success);
    return finish(result);
}

// Positional words and the --reference / --optimal choice of pack.
int split_pack_arguments(const arguments& args, std::vector<const char*>& positional, lz_method& method)
{
    bool chosen = false;
    for (const char* word : args.words) {
        if (std::strcmp(word, "--reference") == 0 || std::strcmp(word, "--optimal") == 0) {
            if (chosen)
                return usage(formatted(text_cli_bad_argument, word));
            chosen = true;
            method = word[2] == 'r' ? lz_reference : lz_optimal;
        } else if (word[0] == '-' && word[1] == '-') {
            return usage(formatted(text_cli_bad_argument, word));
        } else {
            positional.push_back(word);
        }
    }
    return 0;
}

int run_pack(const arguments& args)
{
    std::vector<const char*> positional;
    lz_encoder encoder;
    if (split_pack_arguments(args, positional, encoder.method) != 0)
        return gmtool_usage;
    if (positional.size() < 2)
        return usage(text_cli_missing_arguments);
    if (positional.size() > 2)
        return usage(formatted(text_cli_bad_argument, positional[2]));
    std::vector<uint8_t> input;
    if (read_input_file(positional[0], input) != 0 || lz_compress(encoder, input.data(), input.size()) != 0)
        return failed();
    size_t packed = static_cast<size_t>(encoder.packed_size);
    if (write_output_file(positional[1], encoder.output.data(), packed) != 0)
        return failed();
    std::printf(text_cli_packed, static_cast<unsigned>(input.size()), static_cast<unsigned>(packed));
    return gmtool_ok;
}

int run_unpack(const arguments& args)
{
    if (args.words.size() < 4)
        return usage(text_cli_missing_arguments);
    if (args.words.size() > 4)
        return usage(formatted(text_cli_bad_argument, args.words[4]));
    uint32_t address = 0;
    uint32_t declared_size = 0;
    if (!parse_hex(args.words[1], 0xFFFFFF, address))
        return usage(formatted(text_cli_bad_value, "ENDERECO", args.words[1]));
    if (!parse_hex(args.words[2], 0xFFFFFF, declared_size))
        return usage(formatted(text_cli_bad_value, "TAMANHO", args.words[2]));
    if (set_path(snes_rom, args.words[0]) != 0 || load(snes_rom) != 0) {
        report_failure(text_read_error);
        return failed();
    }
    seek(snes_rom, address, addr_hirom);
    if (!cursor_in_image(snes_rom, 1)) {
        report_failure(text_address_outside_rom, address);
        return failed();
    }
    lz_unpacked unpacked;
    if (lz_decompress(snes_rom, declared_size, unpacked) != 0) {
        report_failure(text_damaged_stream, address);
        return failed();
    }
    if (write_output_file(args.words[3], unpacked.bytes.data(), unpacked.bytes.size()) != 0)
        return failed();
    std::printf(text_cli_unpacked, address, static_cast<unsigned>(unpacked.produced),
                static_cast<unsigned>(unpacked.consumed));
    return gmtool_ok;
}

}  // namespace

int gmtool_main(int argc, char** argv)
{
    if (argc < 2)
        return usage(text_cli_missing_arguments);
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(text_cli_usage, stdout);
        return gmtool_ok;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("gmtool %s\n", gm_version);
        return gmtool_ok;
    }
    arguments args;
    for (int i = 2; i < argc; ++i)
        args.words.push_back(argv[i]);
    const char* command = argv[1];
    if (std::strcmp(command, "extract") == 0)
        return run_extract(args);
    if (std::strcmp(command, "insert") == 0)
        return run_insert(args);
    if (std::strcmp(command, "pack") == 0)
        return run_pack(args);
    if (std::strcmp(command, "unpack") == 0)
        return run_unpack(args);
    if (std::strcmp(command, "png") == 0)
        return run_png_command(args.words);
    if (std::strcmp(command, "bin") == 0)
        return run_bin_command(args.words);
    if (std::strcmp(command, "catalog") == 0)
        return run_catalog_command(args.words);
    return usage(formatted(text_cli_bad_argument, command));
}

#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/messages.h"
#include "project/project_file.h"
#include "rom/internal_header.h"
#include "rom/rom_file.h"
#include "rom/rom_texts.h"
#include "project/text_encoding.h"
#include "workflows/workflows.h"
#include "workflows/workflows_texts.h"

namespace fs = std::filesystem;

namespace {

// Largest graphic file compared with what extraction would write: bigger ones
// differ from it anyway (an unpacked graphic holds at most 65535 + 62 bytes).
constexpr uint64_t largest_compared_graphic = 0x20000;

struct unpacked_graphic {
    uint32_t record = 0;
    uint32_t pointer = 0;
    std::string path;
    lz_unpacked unpacked;
};

// Unpacks every graphic of the table. Returns 0, or 1 with the failure reported.
int unpack_table(rom_image& rom, std::vector<unpacked_graphic>& graphics)
{
    graphics.resize(graphics_table_records);
    for (int k = 0; k < graphics_table_records; ++k) {
        unpacked_graphic& graphic = graphics[static_cast<size_t>(k)];
        graphic.record = graphics_table_address + static_cast<uint32_t>(graphics_record_size * k);
        seek(rom, graphic.record, addr_hirom);
        if (!cursor_in_image(rom, graphics_record_size))
            return report_failure(text_table_outside, graphic.record);
        graphic.pointer = read24(rom);
        uint16_t declared_size = read16(rom);

        seek(rom, graphic.pointer, addr_hirom);
        if (!cursor_in_image(rom, 1))
            return report_failure(text_graphic_pointer_outside, graphic.record);
        if (lz_decompress(rom, declared_size, graphic.unpacked) != 0)
            return report_failure(text_damaged_graphic, graphic.record);
        graphic.path = graphic_file_path(graphic.record);
    }
    return 0;
}

// An output of extraction may be missing or a regular file that is not the ROM.
// Returns 0, or 1 with the failure reported.
int check_output(const std::string& path, const file_identity& rom_identity)
{
    path_kind kind = kind_of_path(path.c_str());
    if (kind == path_absent)
        return 0;
    if (kind != path_regular)
        return report_failure(text_output_not_regular, path.c_str());
    file_identity identity;
    if (identify_file(path.c_str(), identity) == file_ok && same_file(identity, rom_identity))
        return report_failure(text_output_is_rom, path.c_str());
    return 0;
}

// True when the regular file at path holds other bytes than `wanted`. A file
// that cannot be read is left to the write, which reports it.
bool differs_from(const std::string& path, const std::vector<uint8_t>& wanted)
{
    std::vector<uint8_t> present;
    file_status read = read_regular_file(path.c_str(), largest_compared_graphic, present);
    if (read == file_over_limit)
        return true;
    return read == file_ok && present != wanted;
}

// Names of the first few edited files and how many more, for the message.
int report_edited(const std::vector<std::string>& edited)
{
    constexpr size_t listed = 3;
    std::string names;
    for (size_t i = 0; i < edited.size() && i < listed; ++i) {
        if (i > 0)
            names += ", ";
        names += fs::path(edited[i]).filename().string();
    }
    if (edited.size() > listed) {
        char more[256];
        format_truncated(more, sizeof more, text_edited_graphics_more, names.c_str(),
                         static_cast<int>(edited.size() - listed));
        names = more;
    }
    if (edited.size() == 1)
        return report_failure(text_edited_graphic, names.c_str());
    return report_failure(text_edited_graphics, static_cast<int>(edited.size()), names.c_str());
}

int write_graphic(const std::string& path, const lz_unpacked& unpacked)
{
    file_status written = write_regular_file(path.c_str(), unpacked.bytes.data(), unpacked.bytes.size());
    if (written == file_ok)
        return 0;
    if (written == file_not_regular)
        return report_failure(text_output_not_regular, path.c_str());
    if (written != file_write_failed)  // it could not be created
        print_diagnostic(text_write_failed_line, path.c_str());
    return report_failure(text_graphic_write_failed, path.c_str());
}

int extract_checked(rom_image& rom, const extract_options& options, extract_report& report)
{
    std::vector<unpacked_graphic> graphics;
    if (unpack_table(rom, graphics) != 0)
        return 1;

    // Everything that can be found out before writing is, so that a refusal
    // leaves the folder as it was.
    file_identity rom_identity = rom.identity;
    if (!rom_identity.known)
        identify_file(rom.path.c_str(), rom_identity);
    path_kind folder = kind_of_path(graphics_folder);
    if (folder != path_absent && folder != path_folder)
        return report_failure(text_graphics_folder_blocked, graphics_folder);
    if (check_output(project_file_name, rom_identity) != 0)
        return 1;
    for (const unpacked_graphic& graphic : graphics) {
        if (check_output(graphic.path, rom_identity) != 0)
            return 1;
        if (options.keep_edited_files && differs_from(graphic.path, graphic.unpacked.bytes))
            report.edited_files.push_back(graphic.path);
    }
    if (!report.edited_files.empty())
        return report_edited(report.edited_files);

    project_builder project;
    project_begin(project, rom.path.c_str());
    std::error_code ec;
    fs::create_directory(graphics_folder, ec);  // an existing folder is fine; a failure shows at the write
    for (const unpacked_graphic& graphic : graphics) {
        if (write_graphic(graphic.path, graphic.unpacked) != 0)
            return 1;
        ++report.graphics_written;
        project_add_file(project, graphic.record, graphic.pointer, static_cast<uint32_t>(graphic.unpacked.consumed));
    }
    return project_write(project, project_file_name);
}

}  // namespace

int report_rom_load_failure(file_status loaded, const char* path)
{
    if (loaded == file_open_failed || loaded == file_read_failed)
        return report_failure(text_read_error);
    return report_file_failure(loaded, path);
}

int open_game_rom(rom_image& rom, const char* path)
{
    set_path(rom, path);
    file_status loaded = static_cast<file_status>(load(rom));
    if (loaded != file_ok)
        return report_rom_load_failure(loaded, path);
    if (!is_expected_title(rom.title))
        return report_failure(text_wrong_game, rom.title);
    return 0;
}

int extract_graphics(rom_image& rom, const extract_options& options, extract_report* report)
{
    extract_report local;
    extract_report& out = report ? *report : local;
    out = extract_report{};
    if (!rom.data)
        return report_failure(text_no_rom_loaded);
    // data.xml is UTF-8; a path it cannot hold is refused before anything is written.
    if (!is_utf8(rom.path))
        return report_failure(text_rom_path_not_utf8, rom.path.c_str());
    try {
        return extract_checked(rom, options, out);
    } catch (const std::bad_alloc&) {
        return report_failure(text_no_memory);
    }
}

int extract_graphics(rom_image& rom) { return extract_graphics(rom, extract_options{}, nullptr); }

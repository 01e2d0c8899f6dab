#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/messages.h"
#include "project/project_file.h"
#include "project/project_texts.h"
#include "project/text_encoding.h"
#include "rom/internal_header.h"
#include "rom/rom_file.h"
#include "rom/rom_texts.h"
#include "workflows/common/common_texts.h"
#include "workflows/common/rom_cursor_adapter.h"
#include "workflows/rom_jobs/rom_jobs.h"
#include "workflows/rom_jobs/rom_jobs_texts.h"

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
        graphic.record = graphics_record_address(static_cast<uint64_t>(k));
        seek(rom, graphic.record, addr_hirom);
        if (!cursor_in_image(rom, graphics_record_size))
            return report_failure(text_table_outside, graphic.record);
        graphic.pointer = read24(rom);
        uint16_t declared_size = read16(rom);

        seek(rom, graphic.pointer, addr_hirom);
        if (!cursor_in_image(rom, 1))
            return report_failure(text_graphic_pointer_outside, graphic.record);
        if (lz_decompress_at_cursor(rom, declared_size, graphic.unpacked) != 0)
            return report_failure(text_damaged_graphic, graphic.record);
        graphic.path = graphic_file_path(graphic.record);
    }
    return 0;
}

// An output of extraction may be missing or a regular file that is not the ROM
// and that may be replaced. Returns 0, or 1 with the failure reported.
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
    if (check_replaceable(path) == replace_read_only)
        return report_failure(text_output_read_only, path.c_str());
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

// The edited files, how many and the first few.
int report_edited(const std::vector<std::string>& edited)
{
    const std::string names = first_file_names(edited);
    if (edited.size() == 1)
        return report_failure(text_edited_graphic, names.c_str());
    return report_failure(text_edited_graphics, static_cast<int>(edited.size()), names.c_str());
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
    std::vector<file_replacement> files;
    files.reserve(graphics.size() + 1);
    for (const unpacked_graphic& graphic : graphics) {
        project_add_file(project, graphic.record, graphic.pointer, static_cast<uint32_t>(graphic.unpacked.consumed));
        files.push_back(file_replacement{graphic.path, graphic.unpacked.bytes.data(), graphic.unpacked.bytes.size()});
    }
    std::string text = project_text(project);
    files.push_back(file_replacement{project_file_name, reinterpret_cast<const uint8_t*>(text.data()), text.size()});

    std::error_code ec;
    fs::create_directory(graphics_folder, ec);  // an existing folder is fine; a failure shows at the write
    // Every file is written whole beside its place before the first takes it:
    // a kill or a full disk leaves each file as it was or wholly new.
    size_t replaced = 0, failed = 0;
    replace_status status = replace_files_atomically(files, &replaced, &failed);
    report.graphics_written = static_cast<int>(std::min(replaced, graphics.size()));
    if (status == replace_done)
        return 0;
    const std::string& path = files[failed].path;
    if (status == replace_not_regular)
        return report_failure(text_output_not_regular, path.c_str());
    if (status == replace_read_only)
        return report_failure(text_output_read_only, path.c_str());
    if (failed == graphics.size())
        return report_failure(text_project_write_failed);
    if (status == replace_no_temporary)
        print_diagnostic(text_write_failed_line, path.c_str());
    return report_failure(text_graphic_write_failed, path.c_str());
}

}  // namespace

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

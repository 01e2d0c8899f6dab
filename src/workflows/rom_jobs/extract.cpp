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
#include "workflows/common/clean_rom.h"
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

// The ROM the project's patches start from: the one extracted, unless it is
// the project's own ROM again, changed by insertions since the extraction
// that recorded its clean ROM, which is then kept (and its copy put back from
// where it is found, when it was lost). Returns 0, or 1 with the failure reported.
int choose_clean_rom(const rom_image& rom, clean_rom_record& clean, std::vector<uint8_t>& bytes)
{
    bytes.assign(rom.data, rom.data + rom.size);
    if (describe_clean_rom(bytes, clean) != 0)
        return 1;
    clean.copy_name = clean_rom_copy_name(rom.path, clean.crc32);
    if (kind_of_path(project_file_name) != path_regular)
        return 0;
    project_reading reading;
    if (read_insertion_project(project_file_name, reading) != 0) {
        clear_failure();  // an unusable project is replaced, as before
        return 0;
    }
    const clean_rom_record& recorded = reading.clean;
    if (!recorded.recorded || (recorded.crc32 == clean.crc32 && recorded.sha1 == clean.sha1) ||
        !same_existing_file(rom.path, reading.rom_path))
        return 0;
    clean_rom_search search;
    if (find_clean_rom(recorded, reading.rom_path, std::string(), search) != clean_rom_found)
        return 0;
    clean = recorded;
    bytes = std::move(search.bytes);
    return 0;
}

// Whether the file at path holds the image of the clean ROM already.
bool file_holds_clean_image(const std::string& path, const clean_rom_record& clean)
{
    rom_file present;
    return read_rom_file_quietly(path, present) == rom_read_ok && holds_clean_image(present.bytes, clean);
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
    clean_rom_record clean;
    std::vector<uint8_t> clean_bytes;
    bool write_clean_copy = false;
    if (choose_clean_rom(rom, clean, clean_bytes) != 0)
        return 1;
    if (!file_holds_clean_image(clean.copy_name, clean)) {
        if (check_output(clean.copy_name, rom_identity) != 0)
            return 1;
        // The copy is written once and never again: other bytes under its
        // name are someone's, kept unless the user says otherwise.
        if (options.keep_edited_files && kind_of_path(clean.copy_name.c_str()) == path_regular)
            return report_failure(text_clean_copy_changed, clean.copy_name.c_str());
        write_clean_copy = true;
    }

    project_builder project;
    project_begin(project, rom.path.c_str());
    project.clean = clean;
    std::vector<file_replacement> files;
    files.reserve(graphics.size() + 1);
    for (const unpacked_graphic& graphic : graphics) {
        project_add_file(project, graphic.record, graphic.pointer, static_cast<uint32_t>(graphic.unpacked.consumed));
        files.push_back(file_replacement{graphic.path, graphic.unpacked.bytes.data(), graphic.unpacked.bytes.size()});
    }
    if (write_clean_copy)
        files.push_back(file_replacement{clean.copy_name, clean_bytes.data(), clean_bytes.size()});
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
    if (failed + 1 == files.size())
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

#include <new>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/messages.h"
#include "project/project_file.h"
#include "workflows/insert_changed.h"
#include "workflows/insert_plan.h"
#include "workflows/workflows.h"
#include "workflows/workflows_texts.h"

namespace {

constexpr uint32_t new_pointer_banks = 0x400000;  // insertion points into banks 40-7F

// A graphic file larger than this cannot pack into the HiROM space at all
// (a back-reference covers at most 63 bytes for 2 bytes plus its flag bit).
constexpr uint64_t largest_graphic_file = 32 * uint64_t{hirom_space_end};

}  // namespace

// A graphic file to pack: a regular file with at least one byte. Returns 0,
// or 1 with the failure reported.
int read_graphic_to_pack(const std::string& path, std::vector<uint8_t>& input)
{
    file_status read = read_regular_file(path.c_str(), largest_graphic_file, input);
    if (read == file_ok)
        return input.empty() ? report_failure(text_graphic_empty, path.c_str()) : 0;
    if (read == file_over_limit)
        return report_failure(text_insufficient);
    print_diagnostic(text_read_failed_line, path.c_str());
    // A folder cannot be opened as a file, as it always was; the rest is refused as what it is.
    if (read == file_not_regular && kind_of_path(path.c_str()) == path_folder)
        return report_failure(text_graphic_unreadable, path.c_str());
    return report_file_failure(read, path.c_str());
}

namespace {

// Packs every listed graphic, also once the room is exceeded, so that the
// report says how much is missing; only streams that fit go into area (none
// in a dry run). Returns 0, or 1 with the failure reported.
int pack_listed_graphics(const project_reading& reading, const insert_options& options, insert_report& out,
                         std::vector<uint8_t>& area)
{
    lz_encoder encoder;
    encoder.method = options.method;
    std::vector<uint8_t> input;
    const uint64_t position = out.effective_position;
    bool over_maximum = false;
    bool past_hirom_space = false;
    for (const project_entry& entry : reading.entries) {
        insert_placement placement;
        placement.file_name = graphic_file_name(entry.pointer_text);
        placement.entry_address = entry.address;
        const std::string path = graphic_file_path(entry.pointer_text);
        if (read_graphic_to_pack(path, input) != 0)
            return 1;
        if (lz_compress(encoder, input.data(), input.size()) != 0)
            return report_failure(text_graphic_empty, path.c_str());
        uint64_t packed = static_cast<uint64_t>(encoder.packed_size);
        placement.new_pointer = new_pointer_banks + static_cast<uint32_t>((position + out.used) & 0x3FFFFF);
        placement.unpacked_size = static_cast<uint32_t>(input.size());
        placement.packed_size = static_cast<uint32_t>(packed);
        out.placements.push_back(placement);

        uint64_t end = out.used + packed;
        if (end > out.effective_maximum)
            over_maximum = true;
        else if (position + end > hirom_space_end)
            past_hirom_space = true;
        if (!over_maximum && !past_hirom_space && !options.dry_run)
            area.insert(area.end(), encoder.output.begin(), encoder.output.begin() + encoder.packed_size);
        out.used = end;
    }
    out.packed_all = true;
    if (over_maximum)
        return report_failure(text_insufficient);
    if (past_hirom_space)
        return report_failure(text_past_hirom_space);
    return 0;
}

int insert_checked(const insert_settings_record& settings, const insert_options& options, insert_report& out)
{
    project_reading reading;
    reading.max_compressed_size = settings.max_compressed_size;
    reading.compressed_data_position = settings.compressed_data_position;
    if (read_insertion_project(project_file_name, reading) != 0)
        return 1;
    out.effective_position = reading.compressed_data_position;
    out.effective_maximum = reading.max_compressed_size;
    out.position_from_project = reading.position_from_file;
    out.maximum_from_project = reading.maximum_from_file;
    for (const project_entry& entry : reading.entries)
        if (!is_graphic_key(entry.pointer_text))
            return report_failure(text_bad_pointer_text, entry.pointer_text.c_str());
    if (options.only_changed)
        return insert_changed_graphics(reading, options, out);

    std::vector<uint8_t> area;
    if (pack_listed_graphics(reading, options, out, area) != 0)
        return 1;

    // Plan on buffers: the ROM read whole and checked, the new file built in
    // memory; only then is anything written, in one replacement.
    rom_file rom;
    if (read_rom_file(reading.rom_path, rom) != 0 || check_rom_title(reading.rom_path, rom) != 0 ||
        check_target(reading.rom_path, options) != 0 || check_layout(rom, out) != 0)
        return 1;
    if (options.dry_run)
        return 0;
    if (build_new_rom(rom, out, area, options.fix_checksum) != 0)
        return 1;
    const bool to_output = !options.output_path.empty();
    const std::string& target = to_output ? options.output_path : reading.rom_path;
    if (write_new_rom(target, to_output, rom) != 0)
        return 1;
    out.written_path = target;
    return 0;
}

}  // namespace

int insert_graphics(const insert_settings_record& settings, const insert_options& options,
                    insert_report* report)
{
    insert_report local;
    insert_report& out = report ? *report : local;
    out = insert_report{};
    try {
        return insert_checked(settings, options, out);
    } catch (const std::bad_alloc&) {
        // The encoders' working memory and the data area grow with the graphics.
        return report_failure(text_no_memory);
    }
}

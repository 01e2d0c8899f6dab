#include "workflows/rom_jobs/insert_plan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/counts.h"
#include "base/files.h"
#include "base/messages.h"
#include "codec/lz.h"
#include "rom/internal_header.h"
#include "workflows/common/common_texts.h"
#include "workflows/releases/releases_texts.h"
#include "workflows/rom_jobs/rom_jobs_texts.h"

namespace {

// A grown image ends on a bank boundary, so that its size decides the copier
// header exactly as before.
constexpr uint64_t rom_growth_step = rom_bank_size;

constexpr uint64_t table_start = graphics_table_range.begin;

uint32_t last_byte(const byte_range& range) { return static_cast<uint32_t>(range.end - 1); }


// The first of inputs that path names (links and hard links resolved), or null.
const std::string* input_named_by(const std::string& path, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs)
        if (same_existing_file(path, input))
            return &input;
    return nullptr;
}

}  // namespace

// The message of a replacement that cannot be made, or failed, for a file
// insertion writes.
int report_replace_failure(replace_status status, const std::string& target, written_file role)
{
    switch (status) {
    case replace_done:
        return 0;
    case replace_read_only:
        return report_failure(role == written_output   ? text_output_read_only
                              : role == written_backup ? text_backup_read_only
                                                       : text_rom_read_only,
                              target.c_str());
    case replace_not_regular:
        return report_failure(role == written_output   ? text_output_rom_not_regular
                              : role == written_backup ? text_backup_not_regular
                                                       : text_rom_not_regular,
                              target.c_str());
    case replace_no_temporary:
        return report_failure(text_no_temporary_file, temporary_file_path(resolved_file_path(target)).c_str());
    case replace_write_failed:
        return report_failure(text_temporary_write_failed, temporary_file_path(resolved_file_path(target)).c_str());
    case replace_changed:
        return report_failure(text_rom_changed, target.c_str());
    case replace_rename_failed:
    case replace_no_link:
        break;
    }
    return report_failure(text_replace_failed, target.c_str());
}

std::string backup_file_path(const std::string& rom_path) { return rom_path + ".bak"; }

namespace {

// A backup that is the ROM's file: writing it would write the ROM when both
// names lead to one folder entry (a symbolic link). A second hard link of the
// ROM, as the backup is made, is another entry: its replacement renames a new
// file over that name and leaves the ROM's alone.
bool backup_replaces_rom(const std::string& backup, const std::string& rom_path)
{
#if defined(_WIN32)
    (void)backup;
    (void)rom_path;
    return true;
#else
    auto split = [](const std::string& path, std::string& folder, std::string& name) {
        const size_t cut = path.find_last_of('/');
        folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
        name = cut == std::string::npos ? path : path.substr(cut + 1);
    };
    std::string backup_folder, backup_name, rom_folder, rom_name;
    split(resolved_file_path(backup), backup_folder, backup_name);
    split(resolved_file_path(rom_path), rom_folder, rom_name);
    return backup_name == rom_name && same_existing_file(backup_folder, rom_folder);
#endif
}

}  // namespace

// The files that will be written: the output, or the ROM and its backup, and
// the patch; none may be a file insertion reads nor another of them, under
// any spelling and through links, whether or not it exists yet. Nothing is
// written here.
int check_target(const std::string& rom_path, const insert_options& options, const std::vector<std::string>& inputs)
{
    const bool to_output = !options.output_path.empty();
    const bool patch_only = !options.patch_path.empty() && !to_output;
    auto input_at = [&inputs](const std::string& path) -> const std::string* {
        for (const std::string& input : inputs)
            if (same_file_place(path, input))
                return &input;
        return nullptr;
    };
    if (!options.patch_path.empty()) {
        const std::string& patch = options.patch_path;
        if (same_file_place(patch, rom_path) || same_file_place(patch, project_file_name) ||
            (to_output && same_file_place(patch, options.output_path)) ||
            (!to_output && options.backup && !patch_only && same_file_place(patch, backup_file_path(rom_path))))
            return report_failure(text_insertion_patch_clash, patch.c_str());
        if (const std::string* input = input_at(patch))
            return report_failure(text_output_is_insert_input, patch.c_str(), input->c_str());
    }
    if (patch_only)
        return 0;
    const std::string& target = to_output ? options.output_path : rom_path;
    if (to_output && same_file_place(rom_path, target))
        return report_failure(text_output_is_source, target.c_str(), rom_path.c_str());
    if (to_output)
        if (const std::string* input = input_at(target))
            return report_failure(text_output_is_insert_input, target.c_str(), input->c_str());
    if (report_replace_failure(check_replaceable(target), target, to_output ? written_output : written_rom) != 0)
        return 1;
    if (to_output || !options.backup)
        return 0;
    const std::string backup = backup_file_path(rom_path);
    if (same_existing_file(backup, rom_path) && backup_replaces_rom(backup, rom_path))
        return report_failure(text_backup_is_input, backup.c_str(), rom_path.c_str());
    if (const std::string* input = input_named_by(backup, inputs))
        return report_failure(text_backup_is_input, backup.c_str(), input->c_str());
    // The backup is written at its own name: through a symbolic link it would
    // replace whatever file the link leads to.
    if (is_symbolic_link(backup.c_str()))
        return report_failure(text_backup_is_link, backup.c_str());
    return report_replace_failure(check_replaceable(backup), backup, written_backup);
}

namespace {

// The listed records among themselves: none twice, none overlapping another,
// none cutting across the table's own five-byte records.
int check_listed_records(const std::vector<insert_placement>& placements)
{
    struct listed {
        uint64_t offset;
        uint32_t address;
    };
    std::vector<listed> records;
    records.reserve(placements.size());
    for (const insert_placement& placement : placements) {
        uint64_t offset = hirom_to_offset(placement.entry_address);
        byte_range record{offset, offset + graphics_record_size};
        if (ranges_overlap(record, graphics_table_range) && (offset < table_start || (offset - table_start) % graphics_record_size != 0))
            return report_failure(text_record_across_table, placement.entry_address);
        records.push_back({offset, placement.entry_address});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const listed& a, const listed& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < records.size(); ++i) {
        const listed& before = records[i - 1];
        const listed& after = records[i];
        if (after.offset == before.offset && after.address == before.address)
            return report_failure(text_record_twice, after.address);
        if (after.offset < before.offset + graphics_record_size)
            return report_failure(text_records_overlap, before.address, after.address);
    }
    return 0;
}

}  // namespace

// Everything the new data and pointers could destroy, checked on the image as
// it is before anything is written: the table, the internal header and the
// vectors, the listed records, and the graphics of the table records that are
// not being rewritten.
int check_layout(const rom_file& rom, const insert_report& report)
{
    const uint64_t image_size = rom.image_size();
    uint32_t first_outside = 0;
    if (!graphics_table_inside(image_size, first_outside))
        return report_failure(text_table_outside, first_outside);
    if (check_listed_records(report.placements) != 0)
        return 1;
    const byte_range data{report.effective_position, report.effective_position + report.used};
    const bool has_data = report.used > 0;
    if (has_data && ranges_overlap(data, graphics_table_range)) {
        uint64_t first = data.begin <= table_start ? 0 : (data.begin - table_start) / graphics_record_size;
        return report_failure(text_data_over_table, static_cast<uint32_t>(data.begin), last_byte(data),
                              graphics_record_address(first));
    }
    for (const byte_range& boot : boot_areas)
        if (has_data && ranges_overlap(data, boot))
            return report_failure(text_data_over_header, static_cast<uint32_t>(data.begin), last_byte(data),
                                  static_cast<uint32_t>(boot.begin), last_byte(boot));

    std::vector<bool> rewritten(graphics_table_records, false);
    for (const insert_placement& placement : report.placements) {
        uint64_t offset = hirom_to_offset(placement.entry_address);
        byte_range record{offset, offset + graphics_record_size};
        if (record.end > image_size)
            return report_failure(text_pointer_outside_rom, placement.entry_address);
        if (has_data && ranges_overlap(record, data))
            return report_failure(text_record_in_data, placement.entry_address, static_cast<uint32_t>(data.begin),
                                  last_byte(data));
        for (const byte_range& boot : boot_areas)
            if (ranges_overlap(record, boot))
                return report_failure(text_record_over_header, placement.entry_address,
                                      static_cast<uint32_t>(boot.begin), last_byte(boot));
        if (ranges_overlap(record, graphics_table_range))
            rewritten[(offset - table_start) / graphics_record_size] = true;
    }
    // A record that keeps its pointer keeps its graphic, so no byte of that
    // stream may be overwritten, neither by the data nor by a listed record's
    // new pointer (a stream that does not decode counts by its start).
    lz_unpacked unpacked;
    for (int k = 0; k < graphics_table_records; ++k) {
        if (rewritten[static_cast<size_t>(k)])
            continue;
        graphics_record record;  // the table lies in the image: checked first
        read_graphics_record(rom.image(), image_size, graphics_record_offset(static_cast<uint64_t>(k)), record);
        const uint32_t pointer = record.pointer;
        uint64_t start = hirom_to_offset(pointer);
        uint64_t length = 1;
        if (start < image_size &&
            lz_decode(rom.image() + start, static_cast<size_t>(image_size - start), record.declared, unpacked) == 0)
            length = static_cast<uint64_t>(unpacked.consumed);
        const byte_range stream{start, start + length};
        const uint32_t unlisted = graphics_record_address(static_cast<uint64_t>(k));
        for (const insert_placement& placement : report.placements) {
            const uint64_t offset = hirom_to_offset(placement.entry_address);
            if (ranges_overlap({offset, offset + graphics_record_size}, stream))
                return report_failure(text_record_in_unlisted_stream, placement.entry_address, unlisted, pointer);
        }
        if (has_data && ranges_overlap(stream, data))
            return report_failure(text_unlisted_record_in_data, unlisted, pointer,
                                  static_cast<uint32_t>(data.begin), last_byte(data));
    }
    return 0;
}

// The new file in memory: the packed data at the position (an image that
// grows is padded with zeros up to the next 0x8000 boundary, its copier header
// kept), every listed record's pointer, and the checksum when asked.
int build_new_rom(rom_file& rom, const insert_report& report, const std::vector<uint8_t>& area, bool fix_checksum)
{
    uint64_t data_end = report.effective_position + report.used;
    if (report.used > 0 && data_end > rom.image_size()) {
        uint64_t grown = (data_end + rom_growth_step - 1) / rom_growth_step * rom_growth_step;
        try {
            rom.bytes.resize(rom.header_shift + static_cast<size_t>(grown), 0);
        } catch (const std::bad_alloc&) {
            return report_failure(text_no_memory);
        }
    }
    if (report.used > 0)
        std::memcpy(rom.image() + report.effective_position, area.data(), static_cast<size_t>(report.used));
    for (const insert_placement& placement : report.placements) {
        uint8_t* record = rom.image() + hirom_to_offset(placement.entry_address);
        write_record_pointer(record, placement.new_pointer);
        if (placement.resized)
            write_record_size(record, static_cast<uint16_t>(placement.unpacked_size));
    }
    if (fix_checksum)
        return set_checksum(rom.image(), rom.image_size());
    return 0;
}

// The game's allowance is what the decoder may write past the declared size.
static_assert(graphic_length_allowance == lz_room, "the length check and the decoder disagree");

int check_graphic_length(const std::string& path, uint32_t n, uint32_t record_address, uint32_t declared, bool resize,
                         bool& resized, insert_report& out)
{
    if (graphic_length_fits(n, declared))
        return 0;
    if (!resize) {
        out.failure = insert_length_refused;
        const uint32_t most = declared + graphic_length_allowance;
        if (takes_singular(n))
            return report_failure(text_graphic_length_refused_one, path.c_str(), n, record_address, declared,
                                  declared, most);
        return report_failure(text_graphic_length_refused, path.c_str(), n, record_address, declared, declared, most);
    }
    if (n > largest_declared_size)
        return report_failure(text_graphic_too_long_for_record, path.c_str(), n, record_address);
    resized = true;
    return 0;
}

int write_new_file(const std::string& target, written_file role, const std::vector<uint8_t>& bytes,
                   const std::vector<uint8_t>* expected_old)
{
    return report_replace_failure(replace_file_atomically(target, bytes.data(), bytes.size(), expected_old), target,
                                  role);
}


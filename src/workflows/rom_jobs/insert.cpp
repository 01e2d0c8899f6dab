#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "base/counts.h"
#include "base/files.h"
#include "base/messages.h"
#include "project/project_file.h"
#include "rom/rom_texts.h"
#include "workflows/common/clean_rom.h"
#include "workflows/common/common_texts.h"
#include "workflows/releases/patch_files.h"
#include "workflows/rom_jobs/insert_changed.h"
#include "workflows/rom_jobs/insert_plan.h"
#include "workflows/rom_jobs/rom_jobs.h"
#include "workflows/rom_jobs/rom_jobs_texts.h"

namespace {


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
    // A file that is not there is no read error: say what is missing and what to do.
    if (kind_of_path(path.c_str()) == path_absent)
        return report_failure(text_graphic_missing, path.c_str());
    print_diagnostic(text_read_failed_line, path.c_str());
    // A folder cannot be opened as a file, as it always was; the rest is refused as what it is.
    if (read == file_not_regular && kind_of_path(path.c_str()) == path_folder)
        return report_failure(text_graphic_unreadable, path.c_str());
    return report_file_failure(read, path.c_str());
}

namespace {

// The record's declared size as the image holds it; false when the record
// lies outside the image (the layout check refuses it later).
bool read_declared_size(const rom_file& rom, uint32_t record_address, uint32_t& declared)
{
    graphics_record record;
    if (!read_graphics_record(rom.image(), rom.image_size(), hirom_to_offset(record_address), record))
        return false;
    declared = record.declared;
    return true;
}

// Every graphic's length against its record (resize: the record takes the
// file's length), then its stream as the game will read it. Returns 0, or 1
// with the failure reported.
int check_lengths(insert_report& out, const std::vector<bool>& decodes_right, bool resize)
{
    for (size_t i = 0; i < out.placements.size(); ++i) {
        insert_placement& placement = out.placements[i];
        const std::string path = graphics_folder + std::string(1, path_separator) + placement.file_name;
        if (check_graphic_length(path, placement.unpacked_size, placement.entry_address, placement.declared_size,
                                 resize, placement.resized, out) != 0)
            return 1;
        if (!decodes_right[i])
            return report_failure(text_stream_check_failed, path.c_str());
    }
    return 0;
}

// The size the game will decode the graphic to: its record's, or with
// resize, for a file of another length, the file's own.
uint32_t size_game_reads(const insert_placement& placement, bool resize)
{
    const uint32_t declared = placement.declared_size;
    return graphic_length_fits(placement.unpacked_size, declared) || !resize ? declared : placement.unpacked_size;
}

// The new stream read as the game reads it: decoded up to the size the record
// will declare, it gives the file's first bytes.
bool decodes_as_file(const lz_encoder& encoder, uint32_t declared, const std::vector<uint8_t>& input,
                     lz_unpacked& unpacked)
{
    if (lz_decode(encoder.output.data(), static_cast<size_t>(encoder.packed_size), declared, unpacked) != 0)
        return false;
    size_t compared = std::min(static_cast<size_t>(declared), input.size());
    return unpacked.bytes.size() >= compared && std::equal(input.begin(), input.begin() + static_cast<long>(compared),
                                                           unpacked.bytes.begin());
}

// Packs every listed graphic, also once the room is exceeded, so that the
// report says how much is missing; only streams that fit go into area (none
// in a dry run). Each stream is decoded as the game will decode it, into
// decodes_right (false also where the record lies outside the image, which the
// layout check refuses). Returns 0, or 1 with the failure reported.
int pack_listed_graphics(const project_reading& reading, const rom_file& rom, const insert_options& options,
                         insert_report& out, std::vector<uint8_t>& area, std::vector<bool>& decodes_right)
{
    lz_encoder encoder;
    encoder.method = options.method;
    std::vector<uint8_t> input;
    lz_unpacked unpacked;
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
        placement.unpacked_size = static_cast<uint32_t>(input.size());
        const bool record_inside = read_declared_size(rom, entry.address, placement.declared_size);
        if (lz_compress(encoder, input.data(), input.size()) != 0)
            return report_failure(text_graphic_empty, path.c_str());
        decodes_right.push_back(record_inside &&
                                decodes_as_file(encoder, size_game_reads(placement, options.resize), input, unpacked));
        uint64_t packed = static_cast<uint64_t>(encoder.packed_size);
        placement.new_pointer = new_stream_pointer(position + out.used);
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

// The files insertion reads besides the ROM: data.xml and every graphic file.
std::vector<std::string> insertion_inputs(const project_reading& reading)
{
    std::vector<std::string> inputs{project_file_name};
    for (const project_entry& entry : reading.entries)
        inputs.push_back(graphic_file_path(entry.pointer_text));
    return inputs;
}

int report_lock_failure(lock_status status, const std::string& target, insert_report& out)
{
    const std::string lock_path = lock_file_path(resolved_file_path(target));
    if (status == lock_busy) {
        out.failure = insert_rom_busy;
        return report_failure(text_rom_locked, target.c_str(), lock_path.c_str());
    }
    return report_failure(text_lock_unavailable, lock_path.c_str());
}

int insert_checked(const insert_settings_record& settings, const insert_options& options, insert_report& out)
{
    project_reading reading;
    reading.max_compressed_size = settings.max_compressed_size;
    reading.compressed_data_position = settings.compressed_data_position;
    reading.position_explicit = options.position_explicit;
    reading.maximum_explicit = options.maximum_explicit;
    if (read_insertion_project(project_file_name, reading) != 0)
        return 1;
    out.effective_position = reading.compressed_data_position;
    out.effective_maximum = reading.max_compressed_size;
    out.position_from_project = reading.position_from_file;
    out.maximum_from_project = reading.maximum_from_file;
    out.position_explicit = options.position_explicit;
    out.maximum_explicit = options.maximum_explicit;
    for (const project_entry& entry : reading.entries)
        if (!is_graphic_key(entry.pointer_text))
            return report_failure(text_bad_pointer_text, entry.pointer_text.c_str());

    const std::string& rom_path = options.rom_path.empty() ? reading.rom_path : options.rom_path;
    path_kind rom_kind = kind_of_path(rom_path.c_str());
    if (rom_kind == path_absent) {
        out.failure = insert_rom_missing;
        return report_failure(text_rom_not_found, rom_path.c_str());
    }
    if (rom_kind != path_regular)
        return report_failure(text_file_not_regular, rom_path.c_str());
    out.rom_path = rom_path;
    const bool to_output = !options.output_path.empty();
    // Writing only a patch leaves the ROM alone: the patch is the file written.
    const std::string& target = to_output ? options.output_path : patch_only(options) ? options.patch_path : rom_path;
    // A result kept in memory writes no file, so there is nothing to check or lock.
    const bool in_memory = options.result_bytes != nullptr;
    // A patch starts from the clean ROM, whatever insertions in place made of
    // the project's ROM since: found (and checked) before anything is packed.
    clean_rom_search clean;
    std::vector<std::string> inputs = insertion_inputs(reading);
    if (!options.patch_path.empty()) {
        if (find_clean_rom(reading.clean, rom_path, options.from_path, clean) != clean_rom_found) {
            out.failure = insert_clean_rom_missing;
            return report_clean_rom_failure(clean);
        }
        out.clean_rom_path = absolute_path(clean.path);
        inputs.push_back(clean.path);
    }
    if (!in_memory && check_target(rom_path, options, inputs) != 0)
        return 1;

    // One run at a time from reading the ROM to replacing the file written:
    // otherwise two runs would each patch the ROM as it was, and the last
    // rename would silently drop the other's work.
    file_lock lock;
    if (!options.dry_run && !in_memory) {
        lock_status locked = take_file_lock(target, insert_lock_wait_milliseconds, lock);
        if (locked != lock_taken)
            return report_lock_failure(locked, target, out);
    }

    // Plan on buffers: the ROM read whole and checked, the new file built in
    // memory; only then is anything written.
    rom_file rom;
    if (read_rom_file(rom_path, rom) != 0 || check_rom_title(rom_path, rom) != 0)
        return 1;
    // The old bytes are kept first where a backup, the check before the
    // replacement or a patch needs them: the new image is built over the one read.
    std::vector<uint8_t> as_read;
    const bool keep_as_read = !in_memory && (!to_output || !options.patch_path.empty());
    if (options.only_changed) {
        if (keep_as_read && !options.dry_run)
            as_read = rom.bytes;
        if (plan_changed_graphics(reading, options, rom, out) != 0)
            return 1;
        if (options.dry_run)
            return 0;
    } else {
        std::vector<uint8_t> area;
        std::vector<bool> decodes_right;
        if (pack_listed_graphics(reading, rom, options, out, area, decodes_right) != 0 ||
            check_layout(rom, out) != 0 || check_lengths(out, decodes_right, options.resize) != 0)
            return 1;
        if (options.dry_run)
            return 0;
        if (keep_as_read)
            as_read = rom.bytes;
        if (build_new_rom(rom, out, area, options.fix_checksum) != 0)
            return 1;
    }
    out.checksum_matches = checksum_matches(rom.image(), rom.image_size());
    if (in_memory) {
        *options.result_bytes = std::move(rom.bytes);
        return 0;
    }
    if (!options.patch_path.empty()) {
        std::vector<uint8_t> patch;
        if (make_insertion_patch(rom_path, clean_rom_shaped_like(clean.bytes, rom.bytes), rom.bytes, options, patch) != 0 ||
            (to_output && write_new_file(target, written_output, rom.bytes, nullptr) != 0))
            return 1;
        out.written_path = options.output_path;
        return write_insertion_patch(options.patch_path, patch, out);
    }
    if (to_output) {
        if (write_new_file(target, written_output, rom.bytes, nullptr) != 0)
            return 1;
        out.written_path = target;
        return 0;
    }
    if (rom.bytes == as_read) {
        // Nothing to write: the ROM keeps its file, its time and its backup.
        out.nothing_changed = true;
        return 0;
    }
    if (options.backup) {
        // The way back is the ROM as it was read, and only while it still is.
        // The old file itself becomes the backup (the new image is renamed
        // over the ROM's name, so that file is never written again); a copy
        // where the file system makes no hard link.
        const std::string backup = backup_file_path(rom_path);
        const replace_status linked = link_file_atomically(rom_path, backup, as_read);
        if (linked == replace_changed || (linked == replace_no_link && !file_holds(rom_path, as_read)))
            return report_failure(text_rom_changed, rom_path.c_str());
        if (linked == replace_no_link ? write_new_file(backup, written_backup, as_read, nullptr) != 0
                                      : report_replace_failure(linked, backup, written_backup) != 0)
            return 1;
        out.backup_path = backup;
    }
    if (write_new_file(rom_path, written_rom, rom.bytes, &as_read) != 0)
        return 1;
    out.written_path = rom_path;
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
        int result = insert_checked(settings, options, out);
        if (result != 0 && out.failure == insert_not_failed)
            out.failure = insert_failed_otherwise;
        return result;
    } catch (const std::bad_alloc&) {
        // The encoders' working memory and the data area grow with the graphics.
        return report_failure(text_no_memory);
    }
}

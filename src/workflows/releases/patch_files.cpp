/*
 * Makes patches from two ROMs, applies them, and describes a ROM by its sizes, digests and
 * internal header. The functions that take paths read their inputs, check the output's place, work
 * on buffers and write as the last step that can fail, so a refusal leaves no output behind. The
 * copier header runs through all of it: depending on the format, a patch covers the whole file or
 * only the image after the header, and the offsets, comparisons and digests must follow the same
 * choice. Insertion uses the same code in two steps, building the patch's bytes first and writing
 * them later.
 */
#include "workflows/releases/patch_files.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/files.h"
#include "base/messages.h"
#include "patch/checksums.h"
#include "patch/patch_formats.h"
#include "patch/patch_texts.h"
#include "rom/internal_header.h"
#include "rom/rom_file.h"
#include "workflows/common/clean_rom.h"
#include "workflows/common/common_texts.h"
#include "workflows/releases/release_files.h"
#include "workflows/releases/releases_texts.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace {

// Turns a failed digest computation into a reported failure. The flag all is passed on unchanged:
// making a patch gives false, describing a ROM keeps true.
int digests_of(const uint8_t* bytes, size_t count, digest_set& digests, bool all = true)
{
    if (compute_digests(bytes, count, digests, all) != digest_done)
        return report_failure("%s", text_patch_digests_unavailable);
    return 0;
}

// The part of a file a BPS patch works on: the image without a copier header.
size_t image_start(size_t size) { return copier_header_present == copier_header_of(size) ? static_cast<size_t>(copier_header_size) : 0; }

// Where a format's patch starts in a file: past the copier header or at the first byte.
size_t patch_start(const patch_format_row& row, size_t size)
{
    // The row of the format decides, so making and applying agree on where offset 0 lies.
    return row.header_rule == patch_header_rule::image ? image_start(size) : 0;
}

}  // namespace

namespace {

// A patch that changes nothing is no release: its maker would publish it
// believing it holds the translation. Compared as the format compares (BPS
// without copier headers). Returns 0, or 1 with the refusal reported.
int refuse_patch_without_change(const std::vector<uint8_t>& original, const std::vector<uint8_t>& modified,
                                patch_format format)
{
    // Each file's header is judged by its own size. For BPS, a headered ROM and the same image
    // without its header therefore count as no change; for the other formats the header's bytes
    // are compared too.
    const size_t source_start = format == patch_bps ? image_start(original.size()) : 0;
    const size_t target_start = format == patch_bps ? image_start(modified.size()) : 0;
    // The sizes must be compared first: this form of std::equal reads as many bytes from the
    // second range as the first one has.
    if (original.size() - source_start == modified.size() - target_start &&
        std::equal(original.begin() + static_cast<std::ptrdiff_t>(source_start), original.end(),
                   modified.begin() + static_cast<std::ptrdiff_t>(target_start)))
        return report_failure("%s", text_patch_no_change);
    return 0;
}

}  // namespace

// Works on buffers only and writes no file. The report may be null. When the digests fail the
// function returns 1 although patch is already filled, so the caller must go by the return value.
int make_patch_bytes(const std::vector<uint8_t>& original, const std::vector<uint8_t>& modified, patch_format format,
                     std::vector<uint8_t>& patch, make_patch_report* report)
{
    make_patch_report local;
    make_patch_report& r = report ? *report : local;
    const patch_format_row& row = patch_format_info(format);
    r.format = format;
    r.original_headered = copier_header_present == copier_header_of(original.size());
    r.modified_headered = copier_header_present == copier_header_of(modified.size());
    r.original_odd_size = copier_header_of(original.size()) == copier_header_odd_size;
    r.modified_odd_size = copier_header_of(modified.size()) == copier_header_odd_size;
    // Found separately for the two files, since one may have a copier header and the other not.
    size_t source_start = patch_start(row, original.size());
    size_t target_start = patch_start(row, modified.size());
    const uint8_t* source = original.data() + source_start;
    size_t source_size = original.size() - source_start;
    const uint8_t* target = modified.data() + target_start;
    size_t target_size = modified.size() - target_start;
    // A format without a make function can be applied here but not produced.
    if (row.make == nullptr)
        return report_failure(text_patch_not_made, row.name);
    patch_make_status made = row.make(source, source_size, target, target_size, patch);
    if (made != patch_made)
        return report_patch_failure(made);
    // Taken over the same ranges the patch was made from, so for a format that skips the copier
    // header the digests leave it out as well.
    if (digests_of(source, source_size, r.source, false) != 0 || digests_of(target, target_size, r.result, false) != 0)
        return 1;
    r.source_size = source_size;
    r.result_size = target_size;
    r.patch_size = patch.size();
    return 0;
}

namespace {

// The project's ROM (the one data.xml in the working folder names) changes
// with every insertion in place, so a patch from it starts from the clean
// ROM instead, unless it still is the clean ROM. original becomes the clean
// ROM's bytes in the form of the file named. Returns 0, or 1 with the failure
// reported when the clean ROM cannot be found.
int take_clean_rom_for_project_rom(const char* original_path, std::vector<uint8_t>& original,
                                   make_patch_report* report)
{
    // No project in the working folder is the ordinary case and no failure: original stays as it
    // was read.
    if (kind_of_path(project_file_name) != path_regular)
        return 0;
    project_reading reading;
    if (read_insertion_project(project_file_name, reading) != 0) {
        clear_failure();  // a project that cannot be read is no project of this patch
        return 0;
    }
    // Only the project's own ROM is replaced; a patch between two other files is left alone even
    // inside a project folder.
    if (!same_existing_file(original_path, reading.rom_path))
        return 0;
    // The ROM still matches the clean image the project recorded, so no search is needed. Without
    // a record this cannot be known, and the search goes ahead.
    if (reading.clean.recorded && holds_clean_image(original, reading.clean))
        return 0;
    clean_rom_search clean;
    if (find_clean_rom(reading.clean, reading.rom_path, std::string(), clean) != clean_rom_found)
        return report_clean_rom_failure(clean);
    original = clean_rom_shaped_like(clean.bytes, original);
    // Kept so that the caller can tell that another ROM was used, and can protect that file from
    // being overwritten.
    if (report)
        report->clean_rom_path = absolute_path(clean.path);
    return 0;
}

}  // namespace

int make_patch_file(const char* original_path, const char* modified_path, const char* patch_path,
                    patch_format format, make_patch_report* report)
{
    try {
        std::vector<uint8_t> original;
        std::vector<uint8_t> modified;
        file_identity inputs[3];
        if (read_release_input(original_path, original, &inputs[0]) != 0 ||
            read_release_input(modified_path, modified, &inputs[1]) != 0)
            return 1;
        // Must come before the comparison and the making below, since it may replace the contents
        // of original; both then work from the clean ROM.
        if (take_clean_rom_for_project_rom(original_path, original, report) != 0)
            return 1;
        // When a clean ROM took the place of the original, its file joins the two named ones, so
        // the patch cannot be written over it either.
        const size_t input_count = report && !report->clean_rom_path.empty() ? 3 : 2;
        if (input_count == 3)
            identify_file(report->clean_rom_path.c_str(), inputs[2]);
        if (check_release_output(patch_path, inputs, input_count) != 0)
            return 1;
        std::vector<uint8_t> patch;
        // The refusal comes first, so a patch without changes is never built.
        if (refuse_patch_without_change(original, modified, format) != 0 ||
            make_patch_bytes(original, modified, format, patch, report) != 0)
            return 1;
        return write_release_output(patch_path, patch);
    } catch (const std::bad_alloc&) {
        return report_failure("%s", text_no_memory);
    }
}

int apply_patch_file(const char* patch_path, const char* rom_path, const char* output_path,
                     apply_patch_report* report)
{
    apply_patch_report local;
    apply_patch_report& r = report ? *report : local;
    try {
        std::vector<uint8_t> patch;
        std::vector<uint8_t> rom;
        file_identity inputs[2];
        // The format is recognised from the patch's first bytes and not from its name, but only
        // after the output's place has been accepted.
        if (read_release_input(patch_path, patch, &inputs[0]) != 0 || read_release_input(rom_path, rom, &inputs[1]) != 0 ||
            check_release_output(output_path, inputs, 2) != 0)
            return 1;
        const patch_format_row* row = patch_format_of_magic(patch.data(), patch.size());
        if (row == nullptr)
            return report_failure(text_patch_not_a_patch, patch_path, patch_format_names().c_str());
        r.format = row->format;
        r.rom_headered = copier_header_present == copier_header_of(rom.size());
        r.rom_odd_size = copier_header_of(rom.size()) == copier_header_odd_size;
        // A format that works on the image: the header goes back in front of
        // the result. A patch that does not fit is tried the other way: one
        // made on the whole headered file by a tool that keeps headers, or a
        // VCDIFF made on the image.
        size_t start = patch_start(*row, rom.size());
        std::vector<uint8_t> result;
        patch_apply_details details;
        patch_apply_status applied =
            row->apply(patch.data(), patch.size(), rom.data() + start, rom.size() - start, result, details);
        // Answers that may only mean that the patch was made on the other form of the file, with
        // or without the copier header. Damage to the patch is not among them and is reported at
        // once.
        bool other_rom = applied == patch_other_source || applied == patch_already_applied ||
                         applied == patch_window_mismatch || applied == patch_window_past_source;
        // A second form exists only when the ROM has a header. IPS is left out because it has no
        // source checksum that could tell which form is right.
        if (other_rom && r.rom_headered && row->format != patch_ips) {
            // The other choice: the whole file if the header was skipped, or the image if it was
            // not.
            size_t other = start > 0 ? 0 : static_cast<size_t>(copier_header_size);
            // Kept apart so that, when the second try fails too, the message still speaks of the
            // first one.
            patch_apply_details second;
            patch_apply_status as_other =
                row->apply(patch.data(), patch.size(), rom.data() + other, rom.size() - other, result, second);
            // Already applied is accepted here as well: it is a more exact answer than a patch for
            // another ROM, and it is still refused below.
            if (as_other == patch_applied || as_other == patch_already_applied) {
                applied = as_other;
                details = second;
                start = other;
            }
        }
        if (applied != patch_applied)
            return report_patch_failure(applied, details, patch_path, rom_path);
        // A start above 0 means that only the image was patched, so the result has no header yet
        // and the ROM's own is put back in front of it. When the whole file was patched, the
        // result already holds whatever header the patch gave it.
        r.header_kept = start > 0;
        r.source_checked = details.source_checked;
        if (start > 0)
            result.insert(result.begin(), rom.begin(), rom.begin() + static_cast<std::ptrdiff_t>(start));
        if (write_release_output(output_path, result) != 0)
            return 1;
        // These fields are set only once the file is written, so a failed run does not report an
        // output.
        r.output_size = result.size();
        r.output_crc32 = crc32_of(result.data(), result.size());
        r.written_path = output_path;
        return 0;
    } catch (const std::bad_alloc&) {
        return report_failure("%s", text_no_memory);
    }
}

int describe_rom_bytes(const std::vector<uint8_t>& file, rom_info_report& r)
{
    r = rom_info_report{};
    r.file_size = file.size();
    r.copier_header = copier_header_present == copier_header_of(file.size());
    r.odd_size = copier_header_of(file.size()) == copier_header_odd_size;
    size_t start = image_start(file.size());
    const uint8_t* image = file.data() + start;
    size_t size = file.size() - start;
    r.image_size = size;
    // Both are taken because published digests may refer to either form; without a copier header
    // the two sets are equal.
    if (digests_of(image, size, r.image) != 0 || digests_of(file.data(), file.size(), r.file) != 0)
        return 1;
    long header = find_internal_header(image, size);
    // Not an error: sizes and digests are still worth showing, and has_header stays false with the
    // title and checksum fields at their defaults.
    if (header < 0)
        return 0;
    size_t at = static_cast<size_t>(header);
    r.has_header = true;
    r.title = printable_title(image + at, header_title_size);
    // The title field is padded with spaces to its full width. A title of nothing but spaces ends
    // up empty, though has_header is still true.
    while (!r.title.empty() && r.title.back() == ' ')
        r.title.pop_back();
    // Two little-endian words, the complement before the checksum: the bytes CB 5A 34 A5 give the
    // complement 0x5ACB and the checksum 0xA534.
    const uint8_t* fields = image + at + header_checksum_fields;
    r.stored_complement = static_cast<uint16_t>(fields[0] | fields[1] << 8);
    r.stored_checksum = static_cast<uint16_t>(fields[2] | fields[3] << 8);
    r.computed_checksum = snes_image_checksum(image, size, at);
    // Both words must agree with the image. The complement is the checksum with all its bits
    // inverted, as in 0xA534 ^ 0xFFFF = 0x5ACB.
    r.checksum_right = r.stored_checksum == r.computed_checksum &&
                       r.stored_complement == static_cast<uint16_t>(r.computed_checksum ^ 0xFFFF);
    return 0;
}

int describe_rom_file(const char* rom_path, rom_info_report& report)
{
    try {
        std::vector<uint8_t> file;
        if (read_release_input(rom_path, file, nullptr) != 0)
            return 1;
        return describe_rom_bytes(file, report);
    } catch (const std::bad_alloc&) {
        return report_failure("%s", text_no_memory);
    }
}

// True when a patch was asked for and no output ROM was named.
bool patch_only(const insert_options& options) { return !options.patch_path.empty() && options.output_path.empty(); }

int make_insertion_patch(const std::string& rom_path, const std::vector<uint8_t>& before,
                         const std::vector<uint8_t>& after, const insert_options& options, std::vector<uint8_t>& patch)
{
    // Whether the patch's place clashes with another file was checked before
    // anything was packed (rom_jobs/insert_plan.h, check_target).
    (void)rom_path;
    const char* path = options.patch_path.c_str();
    // A count of 0 means that no input is compared with the path; the object is there only to give
    // a valid pointer.
    file_identity none;
    if (check_release_output(path, &none, 0) != 0)
        return 1;
    // Compared after the insertion has produced its bytes: texts that leave the ROM as it was are
    // refused here.
    if (refuse_patch_without_change(before, after, options.patch_type) != 0)
        return 1;
    return make_patch_bytes(before, after, options.patch_type, patch, nullptr);
}

// Takes the bytes make_insertion_patch built, so everything that can fail in making the patch is
// over before this write. The size enters the report only if the write succeeds.
int write_insertion_patch(const std::string& path, const std::vector<uint8_t>& patch, insert_report& report)
{
    if (write_release_output(path.c_str(), patch) != 0)
        return 1;
    report.patch_size = patch.size();
    return 0;
}

namespace {

// The arguments follow the order of the text's conversions: CRC32 as a number, then the other
// three as hexadecimal strings.
std::string digest_lines(const digest_set& d)
{
    return format_text(text_info_digests, d.crc32, hex_text(d.md5).c_str(), hex_text(d.sha1).c_str(),
                       hex_text(d.sha256).c_str());
}

}  // namespace

std::string rom_info_text(const rom_info_report& info)
{
    std::string text = info.has_header ? format_text(text_info_title, info.title.c_str()) : std::string(text_info_no_title);
    // An odd size is tested first because it is a third case: neither a plain image nor one with a
    // copier header, so the text gives the bytes left over instead of yes or no.
    if (info.odd_size)
        text += format_text(text_info_copier_odd_size, static_cast<unsigned long long>(bytes_past_banks(info.file_size)));
    else
        text += info.copier_header ? text_info_copier_yes : text_info_copier_no;
    // The last value is the image's size in megabits, rounded down: 1572864 bytes give 12, and
    // anything under 131072 bytes gives 0.
    text += format_text(text_info_sizes, static_cast<unsigned long long>(info.file_size),
                        static_cast<unsigned long long>(info.image_size),
                        static_cast<unsigned long long>(info.image_size * 8 / (1024 * 1024)));
    text += text_info_image + digest_lines(info.image);
    text += text_info_file + digest_lines(info.file);
    // Must be asked before checksum_right, which is also false when no header was found and would
    // be shown as a wrong checksum.
    if (!info.has_header)
        text += text_info_checksum_none;
    else if (info.checksum_right)
        text += format_text(text_info_checksum_right, info.stored_checksum, info.stored_complement);
    else
        text += format_text(text_info_checksum_wrong, info.stored_checksum, info.stored_complement,
                            info.computed_checksum);
    return text;
}

/*
 * Brings each patch format's own outcome down to one shared status, and turns a failing status
 * into a message for the user. apply_patch finds the format row from the patch's first bytes and
 * calls that row's apply function; the UPS and VCDIFF adapters have the same signature and
 * translate their decoder's status and details. What a message needs travels in
 * patch_apply_details, so the object filled while applying must be handed on unchanged to
 * report_patch_failure together with the status.
 */
#include "patch/patch.h"

#include <string>

#include "base/messages.h"
#include "patch/patch_formats.h"
#include "patch/patch_texts.h"
#include "patch/ups.h"
#include "patch/vcdiff.h"

patch_make_status make_ups_format_patch(const uint8_t* source, size_t source_size, const uint8_t* target,
                                        size_t target_size, std::vector<uint8_t>& patch)
{
    // The maker answers only yes or no, so a no is passed on as lack of memory.
    return make_ups_patch(source, source_size, target, target_size, patch) ? patch_made : patch_make_no_memory;
}

patch_apply_status apply_ups_format_patch(const uint8_t* patch, size_t size, const uint8_t* source,
                                          size_t source_size, std::vector<uint8_t>& target,
                                          patch_apply_details& details)
{
    ups_details ups;
    ups_status status = apply_ups_patch(patch, size, source, source_size, largest_patch_result, target, ups);
    // Copied before the status is looked at: the sizes, CRCs and offset are wanted most when
    // applying failed.
    details.format = patch_ups;
    details.expected_source_size = ups.expected_source_size;
    details.found_source_size = ups.found_source_size;
    details.expected_source_crc = ups.expected_source_crc;
    details.found_source_crc = ups.found_source_crc;
    details.expected_target_crc = ups.expected_target_crc;
    details.found_target_crc = ups.found_target_crc;
    details.action_at = ups.hunk_at;
    // There is no default, so a compiler that warns about unhandled enumerators will point here
    // when a status is added. no_memory leaves by break and shares the final return, which also
    // gives every path a value.
    switch (status) {
    case ups_status::applied:
        return patch_applied;
    case ups_status::checksum_wrong:
        return patch_checksum_wrong;
    case ups_status::bad_hunk:
        return patch_bad_action;
    case ups_status::other_source:
        return patch_other_source;
    case ups_status::already_applied:
        return patch_already_applied;
    case ups_status::result_mismatch:
        return patch_result_mismatch;
    case ups_status::result_too_large:
        return patch_result_too_large;
    case ups_status::no_memory:
        break;
    }
    return patch_apply_no_memory;
}

patch_apply_status apply_vcdiff_format_patch(const uint8_t* patch, size_t size, const uint8_t* source,
                                             size_t source_size, std::vector<uint8_t>& target,
                                             patch_apply_details& details)
{
    vcdiff_details vcdiff;
    vcdiff_status status = apply_vcdiff_patch(patch, size, source, source_size, largest_patch_result, target, vcdiff);
    details.format = patch_vcdiff;
    // The size passed in, kept for the message about a window that reaches past the source.
    details.found_source_size = source_size;
    // Counted from one for the messages: index 0 becomes window 1.
    details.window = vcdiff.window + 1;
    details.window_at = vcdiff.window_at;
    details.compressor_id = vcdiff.compressor_id;
    details.source_checked = vcdiff.every_window_checked;
    // Five statuses become the single patch_bad_structure, and fault keeps them apart for
    // report_bad_structure. On the other paths fault is left untouched, so it means something only
    // with that status.
    auto bad = [&details](patch_fault fault) {
        details.fault = fault;
        return patch_bad_structure;
    };
    switch (status) {
    case vcdiff_status::applied:
        return patch_applied;
    case vcdiff_status::bad_header:
        return bad(patch_fault::header);
    case vcdiff_status::custom_code_table:
        return bad(patch_fault::code_table);
    case vcdiff_status::needs_compressor:
        return patch_needs_compressor;
    case vcdiff_status::bad_window:
        return bad(patch_fault::window);
    case vcdiff_status::window_past_source:
        return patch_window_past_source;
    case vcdiff_status::bad_instruction:
        return bad(patch_fault::instruction);
    case vcdiff_status::bad_compressed_section:
        return bad(patch_fault::compressed_section);
    case vcdiff_status::window_checksum_wrong:
        return patch_window_mismatch;
    case vcdiff_status::result_too_large:
        return patch_result_too_large;
    case vcdiff_status::no_memory:
        break;
    }
    return patch_apply_no_memory;
}

namespace {

int report_bad_structure(const patch_apply_details& details, const char* patch_path)
{
    // Widened to one fixed type, because a printf-style format must match its arguments exactly
    // while size types differ between platforms.
    unsigned long long at = details.window_at;
    unsigned long long window = details.window;
    switch (details.fault) {
    case patch_fault::header:
        break;
    case patch_fault::code_table:
        return report_failure(text_patch_code_table, patch_path);
    case patch_fault::window:
        return report_failure(text_patch_damaged_window, patch_path, window, at, at);
    case patch_fault::instruction:
        return report_failure(text_patch_damaged_instruction, patch_path, window, at, at);
    case patch_fault::compressed_section:
        return report_failure(text_patch_damaged_section, patch_path, window, at, at);
    }
    // Reached for a header fault, which comes before any window and so has no window number or
    // offset to give.
    return report_failure(text_patch_damaged_header, patch_path);
}

}  // namespace

patch_apply_status apply_patch(const uint8_t* patch, size_t patch_size, const uint8_t* source, size_t source_size,
                               std::vector<uint8_t>& target, patch_apply_details& details)
{
    // Emptied first, so that an unrecognised patch doesn't leave an earlier result behind.
    target.clear();
    const patch_format_row* row = patch_format_of_magic(patch, patch_size);
    if (row == nullptr)
        return patch_not_a_patch;
    // The patch is passed whole, magic included; the IPS applier, for one, starts reading at
    // offset 5 for that reason.
    return row->apply(patch, patch_size, source, source_size, target, details);
}

std::string patch_format_names()
{
    std::string names;
    // The last name gets its own separator. With four formats, the second and third follow
    // text_patch_names_between and the fourth follows text_patch_names_last; with two, only the
    // latter is used.
    for (size_t i = 0; i < patch_format_count; ++i) {
        if (i > 0)
            names += i + 1 == patch_format_count ? text_patch_names_last : text_patch_names_between;
        names += patch_formats[i].name;
    }
    return names;
}

// Call it for failures only: patch_applied takes the same way out as patch_not_a_patch and would
// give the same message. The arguments of each call must keep the order and types its text
// expects.
int report_patch_failure(patch_apply_status status, const patch_apply_details& details, const char* patch_path,
                         const char* rom_path)
{
    switch (status) {
    case patch_applied:
    case patch_not_a_patch:
        break;
    case patch_checksum_wrong:
        return report_failure(text_patch_checksum_wrong, patch_path);
    case patch_bad_action:
        // For IPS this is the start of the record, not the byte where reading stopped: a first
        // record cut short is reported at 5.
        return report_failure(text_patch_bad_action, patch_path, static_cast<unsigned long long>(details.action_at));
    case patch_other_source:
        // Sizes are mentioned only when they differ; for equal sizes the two CRCs alone show that
        // the source is another one.
        if (details.expected_source_size != details.found_source_size)
            return report_failure(text_patch_other_source_size, details.expected_source_crc, details.found_source_crc,
                                  static_cast<unsigned long long>(details.expected_source_size),
                                  static_cast<unsigned long long>(details.found_source_size));
        return report_failure(text_patch_other_source, details.expected_source_crc, details.found_source_crc);
    case patch_already_applied:
        // The ROM's path comes first here, unlike in the calls that begin with the patch's path.
        return report_failure(text_patch_already_applied, rom_path, patch_path);
    case patch_result_mismatch:
        return report_failure(text_patch_result_mismatch, patch_path, details.expected_target_crc,
                              details.found_target_crc);
    case patch_result_too_large:
        return report_failure(text_patch_result_too_large, patch_path);
    case patch_apply_no_memory:
        // Passed as an argument rather than as the format, so a percent sign in the text is
        // printed as it is.
        return report_failure("%s", text_patch_no_memory);
    case patch_needs_compressor: {
        // A null name means the id isn't a known one, and the number itself is reported instead.
        const char* name = vcdiff_compressor_name(details.compressor_id);
        if (name)
            return report_failure(text_patch_needs_compressor, patch_path, name);
        return report_failure(text_patch_unknown_compressor, patch_path, static_cast<unsigned>(details.compressor_id));
    }
    case patch_window_mismatch:
        return report_failure(text_patch_window_mismatch, static_cast<unsigned long long>(details.window), patch_path);
    case patch_window_past_source:
        return report_failure(text_patch_window_past_source, static_cast<unsigned long long>(details.window),
                              patch_path, static_cast<unsigned long long>(details.found_source_size));
    case patch_bad_structure:
        return report_bad_structure(details, patch_path);
    }
    // The temporary string of names lives until the full expression ends, so its c_str() stays
    // valid throughout the call.
    return report_failure(text_patch_not_a_patch, patch_path, patch_format_names().c_str());
}

// For a failed making only: whatever isn't patch_make_ips_too_large, patch_made included, is
// reported as lack of memory.
int report_patch_failure(patch_make_status status)
{
    if (status == patch_make_ips_too_large)
        return report_failure("%s", text_patch_ips_too_large);
    return report_failure("%s", text_patch_no_memory);
}

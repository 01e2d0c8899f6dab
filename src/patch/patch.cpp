#include "patch/patch.h"

#include <string>

#include "base/messages.h"
#include "patch/patch_formats.h"
#include "patch/patch_texts.h"

patch_apply_status apply_patch(const uint8_t* patch, size_t patch_size, const uint8_t* source, size_t source_size,
                               std::vector<uint8_t>& target, patch_apply_details& details)
{
    target.clear();
    const patch_format_row* row = patch_format_of_magic(patch, patch_size);
    if (row == nullptr)
        return patch_not_a_patch;
    return row->apply(patch, patch_size, source, source_size, target, details);
}

std::string patch_format_names()
{
    std::string names;
    for (size_t i = 0; i < patch_format_count; ++i) {
        if (i > 0)
            names += i + 1 == patch_format_count ? text_patch_names_last : text_patch_names_between;
        names += patch_formats[i].name;
    }
    return names;
}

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
        return report_failure(text_patch_bad_action, patch_path, static_cast<unsigned long long>(details.action_at));
    case patch_other_source:
        if (details.expected_source_size != details.found_source_size)
            return report_failure(text_patch_other_source_size, details.expected_source_crc, details.found_source_crc,
                                  static_cast<unsigned long long>(details.expected_source_size),
                                  static_cast<unsigned long long>(details.found_source_size));
        return report_failure(text_patch_other_source, details.expected_source_crc, details.found_source_crc);
    case patch_already_applied:
        return report_failure(text_patch_already_applied, rom_path, patch_path);
    case patch_result_mismatch:
        return report_failure(text_patch_result_mismatch, patch_path, details.expected_target_crc,
                              details.found_target_crc);
    case patch_result_too_large:
        return report_failure(text_patch_result_too_large, patch_path);
    case patch_apply_no_memory:
        return report_failure("%s", text_patch_no_memory);
    }
    return report_failure(text_patch_not_a_patch, patch_path, patch_format_names().c_str());
}

int report_patch_failure(patch_make_status status)
{
    if (status == patch_make_ips_too_large)
        return report_failure("%s", text_patch_ips_too_large);
    return report_failure("%s", text_patch_no_memory);
}

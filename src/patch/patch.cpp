/*
 * Picks the patch format from the leading bytes, hands the buffers to the matching applier and
 * turns a refusal status into a message. apply_patch empties the target, detects the format and
 * returns the applier's status unchanged. The details that the applier fills in are later read by
 * report_patch_failure, so the caller must keep status and details together between the two calls.
 */
#include "patch/patch.h"

#include <cstring>

#include "base/messages.h"
#include "patch/patch_texts.h"

patch_apply_status apply_bps_patch(const uint8_t* patch, size_t size, const uint8_t* source, size_t source_size,
                                   std::vector<uint8_t>& target, patch_apply_details& details);
patch_apply_status apply_ips_patch(const uint8_t* patch, size_t size, const uint8_t* source, size_t source_size,
                                   std::vector<uint8_t>& target, patch_apply_details& details);

// The length test comes before each memcmp, so a short or empty buffer is not read past its end.
// On false, format keeps its old value.
bool detect_patch_format(const uint8_t* patch, size_t size, patch_format& format)
{
    if (size >= 4 && std::memcmp(patch, "BPS1", 4) == 0) {
        format = patch_bps;
        return true;
    }
    if (size >= 5 && std::memcmp(patch, "PATCH", 5) == 0) {
        format = patch_ips;
        return true;
    }
    return false;
}

patch_apply_status apply_patch(const uint8_t* patch, size_t patch_size, const uint8_t* source, size_t source_size,
                               std::vector<uint8_t>& target, patch_apply_details& details)
{
    // Cleared before detection because the not-a-patch return reaches no applier that could empty
    // it. Source and patch must therefore not point into target's storage.
    target.clear();
    patch_format format = patch_bps;
    if (!detect_patch_format(patch, patch_size, format))
        return patch_not_a_patch;
    if (format == patch_bps)
        return apply_bps_patch(patch, patch_size, source, source_size, target, details);
    return apply_ips_patch(patch, patch_size, source, source_size, target, details);
}

int report_patch_failure(patch_apply_status status, const patch_apply_details& details, const char* patch_path)
{
    // Call this only for a refusal: patch_applied would leave the switch and get the not-a-patch
    // text.
    switch (status) {
    case patch_applied:
    case patch_not_a_patch:
        break;
    case patch_damaged:
        return report_failure(text_patch_damaged, patch_path);
    case patch_other_source:
        // Differing sizes choose the longer text: expected 1048576 and found 1049088 shows both,
        // while equal sizes leave just the CRC32s to tell the ROMs apart. The casts match %llu
        // where uint64_t is another type.
        if (details.expected_source_size != details.found_source_size)
            return report_failure(text_patch_other_source_size, details.expected_source_crc, details.found_source_crc,
                                  static_cast<unsigned long long>(details.expected_source_size),
                                  static_cast<unsigned long long>(details.found_source_size));
        return report_failure(text_patch_other_source, details.expected_source_crc, details.found_source_crc);
    case patch_result_mismatch:
        return report_failure(text_patch_result_mismatch, patch_path, details.expected_target_crc,
                              details.found_target_crc);
    case patch_result_too_large:
        return report_failure(text_patch_result_too_large, patch_path);
    case patch_apply_no_memory:
        return report_failure("%s", text_patch_no_memory);
    }
    return report_failure(text_patch_not_a_patch, patch_path);
}

int report_patch_failure(patch_make_status status)
{
    if (status == patch_make_ips_too_large)
        return report_failure("%s", text_patch_ips_too_large);
    // Every status but patch_make_ips_too_large ends here, so a new one needs its own branch.
    return report_failure("%s", text_patch_no_memory);
}

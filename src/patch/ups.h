// UPS on buffers: "UPS1", the source and target sizes as BPS's variable-length
// numbers, hunks of XORed bytes (a distance to skip, then source ^ target
// bytes up to a zero), and the CRC32s of source, target and patch. Applying
// checks everything before the caller writes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class ups_status : uint8_t {
    applied = 0,
    checksum_wrong,     // shorter than the smallest patch, or its own CRC32 is not the one it ends with
    bad_hunk,           // a number runs into the footer or overflows, or a hunk writes past both sizes (hunk_at)
    other_source,       // the source's size or CRC32 is not the patch's
    already_applied,    // the source is the patch's own result
    result_mismatch,    // the result's CRC32 is not the one the patch records
    result_too_large,   // a result bigger than the caller takes
    no_memory,
};

struct ups_details {
    uint64_t expected_source_size = 0;
    uint64_t found_source_size = 0;
    uint64_t target_size = 0;
    uint32_t expected_source_crc = 0;
    uint32_t found_source_crc = 0;
    uint32_t expected_target_crc = 0;
    uint32_t found_target_crc = 0;
    uint64_t hunk_at = 0;   // bad_hunk: the patch's byte where the faulty hunk starts
};

constexpr size_t ups_smallest_patch = 4 + 1 + 1 + 12;

// patch is replaced by a UPS patch that turns source into target. Only a
// failure to get memory can stop it.
bool make_ups_patch(const uint8_t* source, size_t source_size, const uint8_t* target, size_t target_size,
                    std::vector<uint8_t>& patch);

// The sizes and CRC32s a UPS patch records, read without applying it (false
// when it is too short or its own CRC32 is wrong).
bool read_ups_footer(const uint8_t* patch, size_t size, ups_details& details);

// Applies a UPS patch (its magic already seen) to source into target
// (replaced); results over largest_result are refused before any memory is
// taken. On any refusal target is left empty.
ups_status apply_ups_patch(const uint8_t* patch, size_t size, const uint8_t* source, size_t source_size,
                           uint64_t largest_result, std::vector<uint8_t>& target, ups_details& details);

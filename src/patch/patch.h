// Patches between two images, on buffers: BPS (copies from anywhere in the
// source and from what the target already holds, three CRC32s) and IPS
// (records at 24-bit offsets, no checksum). Applying checks everything before
// the caller writes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum patch_format : int {
    patch_bps = 0,
    patch_ips = 1,
};

// The format a patch's first bytes announce ("BPS1" or "PATCH"); false when neither.
bool detect_patch_format(const uint8_t* patch, size_t size, patch_format& format);

// ---- making ----

enum patch_make_status : int {
    patch_made = 0,
    patch_make_no_memory = 1,
    patch_make_ips_too_large = 2,  // an IPS result beyond 16 MiB (BPS has no such limit)
};

// Appends to nothing: patch is replaced by a patch that turns source into target.
patch_make_status make_bps_patch(const uint8_t* source, size_t source_size, const uint8_t* target,
                                 size_t target_size, std::vector<uint8_t>& patch);
patch_make_status make_ips_patch(const uint8_t* source, size_t source_size, const uint8_t* target,
                                 size_t target_size, std::vector<uint8_t>& patch);

// ---- applying ----

enum patch_apply_status : int {
    patch_applied = 0,
    patch_not_a_patch = 1,       // neither "BPS1" nor "PATCH" at the start
    patch_damaged = 2,           // its own CRC32, a read outside source or patch, a copy out of place, its end
    patch_other_source = 3,      // the source's size or CRC32 is not the patch's
    patch_result_mismatch = 4,   // the result's CRC32 is not the one the patch records
    patch_result_too_large = 5,  // a result bigger than the caller takes
    patch_apply_no_memory = 6,
};

// What applying found, also on a refusal (the CRC32s for the message).
struct patch_apply_details {
    patch_format format = patch_bps;
    uint64_t expected_source_size = 0;  // BPS only
    uint64_t found_source_size = 0;
    uint32_t expected_source_crc = 0;   // BPS only
    uint32_t found_source_crc = 0;      // BPS only
    uint32_t expected_target_crc = 0;   // BPS only
    uint32_t found_target_crc = 0;      // BPS only
};

// Results larger than this are refused before any memory is taken.
constexpr uint64_t largest_patch_result = 64u << 20;

// Applies a patch of either format to source into target (replaced). On any
// refusal target is left empty.
patch_apply_status apply_patch(const uint8_t* patch, size_t patch_size, const uint8_t* source, size_t source_size,
                               std::vector<uint8_t>& target, patch_apply_details& details);

// ---- the formats' own pieces, for tests and the benchmark ----

// BPS's variable-length number, appended to out.
void append_bps_number(std::vector<uint8_t>& out, uint64_t value);
// Reads one at *position (advanced); false when it runs past end or overflows 64 bits.
bool read_bps_number(const uint8_t* bytes, size_t end, size_t& position, uint64_t& value);

// IPS's largest result and the offset no record may start at ("EOF").
constexpr size_t ips_largest_result = 0x1000000;
constexpr uint32_t ips_eof_offset = 0x454F46;

// Patches between two images, on buffers: BPS (copies from anywhere in the
// source and from what the target already holds, three CRC32s), UPS (XORed
// bytes, three CRC32s), IPS (records at 24-bit offsets, no checksum) and,
// applied only, VCDIFF as xdelta3 writes it (patch/vcdiff.h). Applying checks
// everything before the caller writes anything. Each format is one row of
// patch_formats.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum patch_format : uint8_t {
    patch_bps = 0,
    patch_ips = 1,
    patch_ups = 2,
    patch_vcdiff = 3,  // applied only
};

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
patch_make_status make_ups_format_patch(const uint8_t* source, size_t source_size, const uint8_t* target,
                                        size_t target_size, std::vector<uint8_t>& patch);

// ---- applying ----

enum patch_apply_status : int {
    patch_applied = 0,
    patch_not_a_patch = 1,        // no format's magic at the start
    patch_checksum_wrong = 2,     // the patch's own CRC32 is not the one it ends with (cut or changed)
    patch_bad_action = 3,         // an action reads or writes outside source, patch or result, or the actions
                                  // do not end where they must (details.action_at)
    patch_other_source = 4,       // the source's size or CRC32 is not the patch's
    patch_already_applied = 5,    // the source is the patch's own result
    patch_result_mismatch = 6,    // the result's CRC32 is not the one the patch records
    patch_result_too_large = 7,   // a result bigger than the caller takes
    patch_apply_no_memory = 8,
    patch_needs_compressor = 9,   // VCDIFF: sections compressed by a compressor this program lacks
                                  // (details.compressor_id)
    patch_window_mismatch = 10,   // VCDIFF: a window's Adler-32 is not the one recorded: another ROM (details.window)
    patch_window_past_source = 11,  // VCDIFF: a window copies from past the source's end: another ROM
    patch_bad_structure = 12,     // VCDIFF: its header, a window's numbers, an instruction or a compressed
                                  // section is not what the format allows (details.fault, details.window)
};

// Which part of a VCDIFF patch is at fault (patch_bad_structure).
enum class patch_fault : uint8_t {
    header,              // an unknown version or indicator, or nothing after the header
    code_table,          // a code table of its own, which no xdelta3 writes
    window,              // a window's numbers past the patch, too large, or at odds
    instruction,         // an instruction outside its sections or its window
    compressed_section,  // a section that does not decompress to its size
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
    uint64_t action_at = 0;             // patch_bad_action: the byte of the patch where the faulty action starts
    // VCDIFF: the window at fault (from 1) and where it starts in the patch,
    // the part at fault, the header's secondary compressor.
    uint64_t window = 0;
    uint64_t window_at = 0;
    patch_fault fault = patch_fault::header;
    uint8_t compressor_id = 0;
    bool source_checked = true;         // false: nothing in the patch ties it to its source (VCDIFF without Adler-32)
};

// Results larger than this are refused before any memory is taken.
constexpr uint64_t largest_patch_result = 64u << 20;

// Applies a patch of any format (told by its magic) to source into target
// (replaced). On any refusal target is left empty.
patch_apply_status apply_patch(const uint8_t* patch, size_t patch_size, const uint8_t* source, size_t source_size,
                               std::vector<uint8_t>& target, patch_apply_details& details);
// The same for a patch whose format is known.
patch_apply_status apply_bps_patch(const uint8_t* patch, size_t size, const uint8_t* source, size_t source_size,
                                   std::vector<uint8_t>& target, patch_apply_details& details);
patch_apply_status apply_ips_patch(const uint8_t* patch, size_t size, const uint8_t* source, size_t source_size,
                                   std::vector<uint8_t>& target, patch_apply_details& details);
patch_apply_status apply_ups_format_patch(const uint8_t* patch, size_t size, const uint8_t* source,
                                          size_t source_size, std::vector<uint8_t>& target,
                                          patch_apply_details& details);
patch_apply_status apply_vcdiff_format_patch(const uint8_t* patch, size_t size, const uint8_t* source,
                                             size_t source_size, std::vector<uint8_t>& target,
                                             patch_apply_details& details);

// ---- the formats' own pieces, for tests and the benchmark ----

// BPS's variable-length number, appended to out.
void append_bps_number(std::vector<uint8_t>& out, uint64_t value);
// Reads one at *position (advanced); false when it runs past end or overflows 64 bits.
bool read_bps_number(const uint8_t* bytes, size_t end, size_t& position, uint64_t& value);

// IPS's largest result and the offset no record may start at ("EOF").
constexpr size_t ips_largest_result = 0x1000000;
constexpr uint32_t ips_eof_offset = 0x454F46;

// What a patch says about itself, read from its bytes alone (no ROM needed):
// which source it wants, what it makes, and the text it carries. Also the
// one way a BPS patch gets its metadata (the release's name, version and
// authors), so that makers need not know about it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "patch/patch.h"

struct patch_description {
    patch_format format = patch_bps;
    // BPS and UPS: the sizes and the three CRC32s of the footer.
    uint64_t source_size = 0;
    uint64_t target_size = 0;
    uint32_t source_crc = 0;
    uint32_t target_crc = 0;
    uint32_t patch_crc_recorded = 0;
    uint32_t patch_crc_found = 0;  // of every byte before the last four
    std::string metadata;          // BPS: the metadata field's bytes as stored (UTF-8 text by convention)
    // IPS: its records, the end of the last byte they write, and the
    // truncation length that may follow "EOF".
    uint64_t records = 0;
    uint64_t written_end = 0;
    bool truncates = false;
    uint64_t truncated_size = 0;
    // VCDIFF: its windows, how far into the source they read, the secondary
    // compressor (0: none), xdelta3's application header, and whether every
    // window carries its Adler-32 (target_size: the windows' sum).
    uint64_t windows = 0;
    uint64_t source_read_end = 0;
    uint8_t compressor_id = 0;
    bool sections_compressed = false;  // some window needs the compressor
    std::string application_header;
    bool every_window_checked = true;
};

enum patch_describe_status : int {
    patch_described = 0,
    patch_describe_not_a_patch = 1,  // no format's magic at the start
    patch_describe_damaged = 2,      // its header or records cut short or out of bounds
};

// Reads what the patch records. A BPS or UPS whose own CRC32 is wrong is
// still described (patch_crc_found tells); its actions are not walked. An
// IPS is walked to its "EOF", a VCDIFF through its windows' numbers; a record
// or window running past the end is damaged.
patch_describe_status describe_patch(const uint8_t* patch, size_t size, patch_description& description);

// The BPS patch with its metadata field replaced by metadata; its actions and
// the CRC32s of source and target stay, the patch's own CRC32 is computed
// anew. bps_metadata_no_memory, or bps_metadata_not_bps (out untouched)
// when patch is not a well-formed BPS.
enum bps_metadata_status : int { bps_metadata_set = 0, bps_metadata_not_bps = 1, bps_metadata_no_memory = 2 };
bps_metadata_status set_bps_metadata(const std::vector<uint8_t>& patch, const std::string& metadata,
                                     std::vector<uint8_t>& out);

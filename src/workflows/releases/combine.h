// Several patches made against one clean ROM, or one on top of another,
// combined into one ROM (or one patch from the clean ROM): every patch is
// applied to the ROM its checksums name, the bytes each one changes are
// compared, and two that give the same offsets different bytes stop
// everything, each conflicting range named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "patch/patch.h"

// One patch in the order it was applied.
struct combine_step {
    size_t patch = 0;        // its place among the patches given
    long based_on = -1;      // the patch whose result it starts from; -1: the clean ROM
    patch_format format = patch_bps;
};

// Two patches that give different bytes to [offset, offset + length).
struct combine_conflict {
    uint64_t offset = 0;
    uint64_t length = 0;
    size_t first = 0;   // places among the patches given, first < second
    size_t second = 0;
};

struct combine_report {
    std::vector<combine_step> order;
    std::vector<combine_conflict> conflicts;  // by offset, then by the patches' places
    uint64_t result_size = 0;
    uint32_t result_crc = 0;
    uint64_t bytes_changed = 0;  // against the clean ROM
    size_t patch_size = 0;       // with as_patch
};

struct combine_input {
    const char* name;                   // as the messages name it
    const std::vector<uint8_t>* bytes;  // the patch file's bytes
};

// The core on buffers: combined gets the clean ROM with every patch's
// changes. Returns 0, or 1 with error_text set (the conflicts also in
// report.conflicts); combined is then empty.
int combine_patches(const std::vector<uint8_t>& clean, const char* clean_name,
                    const std::vector<combine_input>& patches, std::vector<uint8_t>& combined,
                    combine_report& report);

struct combine_options {
    bool as_patch = false;              // write a patch from the clean ROM to the result instead of the ROM
    patch_format format = patch_bps;    // the patch's format
};

// Reads the clean ROM and the patches, combines them and writes output,
// which may be none of them. Returns 0, or 1 with error_text set (nothing
// written).
int combine_patch_files(const char* clean_path, const std::vector<const char*>& patch_paths,
                        const char* output_path, const combine_options& options, combine_report& report);

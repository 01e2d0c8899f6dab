// The patch formats, one row each. The commands, the workflows and the dialog
// learn a format's name, magic, extension, header rule, maker and applier
// only from here, so a new format is a new row and no two-way choice
// elsewhere can send it down another format's road.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "patch/patch.h"

// What a format's offsets count from when a ROM file has a copier header.
enum class patch_header_rule : uint8_t {
    image,       // the image without the header, which goes back on the result: one patch fits both dumps
    whole_file,  // the file as it is, header included, as the format's usual patchers do
};

using patch_maker = patch_make_status (*)(const uint8_t* source, size_t source_size, const uint8_t* target,
                                          size_t target_size, std::vector<uint8_t>& patch);
using patch_applier = patch_apply_status (*)(const uint8_t* patch, size_t size, const uint8_t* source,
                                             size_t source_size, std::vector<uint8_t>& target,
                                             patch_apply_details& details);

struct patch_format_row {
    patch_format format;
    const char* name;           // "BPS": in messages and in the names of file types
    const char* magic;          // the bytes every patch of the format starts with
    size_t magic_size;
    const char* extension;      // lower case, without the dot: proposed for new patches, recognised in any case
    const char* option;         // the command line's option that asks for the format ("--bps"); null: not made
    patch_header_rule header_rule;
    bool checksums;             // records the CRC32s of source and result, checked on applying
    patch_maker make;           // null for a format that is only applied
    patch_applier apply;
};

// Every format, BPS (the one to publish, the default) first. VCDIFF records
// no checksum of its source but one of each window of its result
// (xdelta3's Adler-32), which tells another ROM too.
inline constexpr patch_format_row patch_formats[] = {
    {patch_bps, "BPS", "BPS1", 4, "bps", "--bps", patch_header_rule::image, true, make_bps_patch, apply_bps_patch},
    {patch_ups, "UPS", "UPS1", 4, "ups", "--ups", patch_header_rule::image, true, make_ups_format_patch,
     apply_ups_format_patch},
    {patch_ips, "IPS", "PATCH", 5, "ips", "--ips", patch_header_rule::whole_file, false, make_ips_patch,
     apply_ips_patch},
    {patch_vcdiff, "xdelta (VCDIFF)", "\xD6\xC3\xC4", 3, "xdelta", nullptr, patch_header_rule::whole_file, true,
     nullptr, apply_vcdiff_format_patch},
};
inline constexpr size_t patch_format_count = sizeof patch_formats / sizeof patch_formats[0];

// The row of a format.
const patch_format_row& patch_format_info(patch_format format);
// The format whose magic starts patch; nullptr when none does.
const patch_format_row* patch_format_of_magic(const uint8_t* patch, size_t size);
// The format whose extension ends path (".bps", ".IPS"); nullptr when none does.
const patch_format_row* patch_format_of_path(const char* path);
// Every format's extension as prefix + extension, joined by separator ("*.bps;*.ips").
std::string patch_extension_list(const char* prefix, const char* separator);

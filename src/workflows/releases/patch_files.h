// Patches between ROM files and what a release note says about a ROM: the
// file jobs around src/patch. Files are read whole through base/files and
// written only through the atomic replacement, after every check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "patch/checksums.h"
#include "patch/patch.h"

struct make_patch_report {
    patch_format format = patch_bps;
    bool original_headered = false;  // a copier header (taken off for BPS, kept for IPS)
    bool modified_headered = false;
    bool original_odd_size = false;  // neither whole banks nor banks and a copier header: taken as it is
    bool modified_odd_size = false;
    digest_set source;               // CRC32 and SHA-1 of what the patch starts from (BPS: the image without header)
    digest_set result;               // the same of what it makes
    uint64_t source_size = 0;
    uint64_t result_size = 0;
    size_t patch_size = 0;
    // make_patch_file given the project's ROM, edited by insertions in place:
    // where the clean ROM it started from instead was found.
    std::string clean_rom_path;
};

// The patch, in memory, that turns original into modified (whole files).
// BPS and UPS take a copier header off each before comparing; IPS compares
// the files as they are. VCDIFF is applied only. Returns 0, or 1 with error_text set.
int make_patch_bytes(const std::vector<uint8_t>& original, const std::vector<uint8_t>& modified, patch_format format,
                     std::vector<uint8_t>& patch, make_patch_report* report);

// Reads both files, makes the patch and writes it to patch_path, which may be
// neither of them. An original that is the project's ROM (data.xml in the
// working folder names it) no longer holding the clean image is replaced by
// the clean ROM (report->clean_rom_path), which must then be found. Source
// and result may not be equal. Returns 0, or 1 with error_text set (nothing
// written).
int make_patch_file(const char* original_path, const char* modified_path, const char* patch_path,
                    patch_format format, make_patch_report* report);

struct apply_patch_report {
    patch_format format = patch_bps;
    bool rom_headered = false;     // the ROM had a copier header
    bool rom_odd_size = false;     // neither whole banks nor banks and a copier header: taken as it is
    bool header_kept = false;      // applied to the image and the header put back on the output (BPS and
                                   // UPS made on the image, as they should be; VCDIFF only when made so)
    bool source_checked = true;    // false: nothing in the patch ties it to the ROM (IPS, VCDIFF without Adler-32)
    uint64_t output_size = 0;
    uint32_t output_crc32 = 0;     // of the file written
    std::string written_path;
};

// Applies the patch at patch_path to the ROM at rom_path and writes the result
// to output_path, which may be neither. Everything is checked before writing.
// Returns 0, or 1 with error_text set (nothing written).
int apply_patch_file(const char* patch_path, const char* rom_path, const char* output_path,
                     apply_patch_report* report);

struct rom_info_report {
    std::string title;          // the internal header's 21 bytes (others than printable ASCII as \xNN), trailing blanks removed; empty without one
    bool has_header = false;    // an internal header was found
    bool copier_header = false;
    bool odd_size = false;      // neither whole banks nor banks and a copier header (copier_header false: the
                                // digests take the file as it is, loading skips 512 bytes)
    uint64_t file_size = 0;
    uint64_t image_size = 0;
    digest_set image;           // without the copier header
    digest_set file;            // the file as it is
    uint16_t stored_checksum = 0;
    uint16_t stored_complement = 0;
    uint16_t computed_checksum = 0;
    bool checksum_right = false;
};

// The facts of a ROM file's bytes. Returns 0, or 1 with error_text set.
int describe_rom_bytes(const std::vector<uint8_t>& file, rom_info_report& report);
// The same for a file. Returns 0, or 1 with error_text set.
int describe_rom_file(const char* rom_path, rom_info_report& report);
// Those facts as the lines that gmtool info prints and the dialog shows (LF ends each).
std::string rom_info_text(const rom_info_report& info);

// ---- insertion written as a patch ----
struct insert_options;
struct insert_report;

// Whether insertion writes only a patch and leaves every ROM file alone.
bool patch_only(const insert_options& options);

// The patch (options.patch_type) from the clean ROM's bytes (in the form of
// the ROM patched) to the ROM file's bytes after insertion, once the patch's
// path is checked to be replaceable (insertion checked before that it is no
// other file it reads or writes). Returns 0, or 1 with error_text set; writes
// nothing.
int make_insertion_patch(const std::string& rom_path, const std::vector<uint8_t>& before,
                         const std::vector<uint8_t>& after, const insert_options& options, std::vector<uint8_t>& patch);

// Replaces the file at path with patch; report.patch_size on success.
int write_insertion_patch(const std::string& path, const std::vector<uint8_t>& patch, insert_report& report);

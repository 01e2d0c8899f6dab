// VCDIFF (RFC 3284) applying, as xdelta3 writes it: the default code table,
// windows that copy from a segment of the source (or of the target already
// written), xdelta3's Adler-32 of each target window, its application header,
// and its secondary compression of the sections by LZMA (liblzma). On buffers;
// everything is checked before the caller writes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class vcdiff_status : uint8_t {
    applied = 0,
    bad_header,            // the version or the header's indicator is not one the format knows, or it is cut short
    custom_code_table,     // the patch brings a code table of its own
    needs_compressor,      // a section is compressed with a compressor this program lacks (compressor_id/_name)
    bad_window,            // a window's numbers run past the patch or overflow, or disagree with its sections
    window_past_source,    // a window copies from past the end of the source (or of the target written so far)
    bad_instruction,       // an instruction reads past its section or copies from outside its window
    bad_compressed_section,// a compressed section does not decompress to the size it declares
    window_checksum_wrong, // a window's Adler-32 is not the one recorded: not this source, or a damaged patch
    result_too_large,      // the windows add up to more than the caller takes
    no_memory,
};

struct vcdiff_details {
    uint64_t window = 0;          // the window at fault, counted from 0
    uint64_t window_at = 0;       // where it starts in the patch
    uint8_t compressor_id = 0;    // the header's secondary compressor (0: none)
    uint32_t expected_adler = 0;  // window_checksum_wrong
    uint32_t found_adler = 0;
    uint64_t windows = 0;         // windows applied
    bool every_window_checked = true;  // each window carried its Adler-32 (false: nothing ties the patch to a source)
    bool sections_compressed = false;  // some window has a section compressed by the header's compressor
    uint64_t source_read_end = 0;      // the farthest byte of the source that any window reads
    std::string application_header;    // xdelta3's "target//source/", as it stands
};

// The magic, "VCD" with the high bits set.
constexpr uint8_t vcdiff_magic[3] = {0xD6, 0xC3, 0xC4};

// xdelta3's secondary compressors, by their number in the header; the name
// for a number (nullptr for one it never writes).
constexpr uint8_t vcdiff_compressor_djw = 1;
constexpr uint8_t vcdiff_compressor_lzma = 2;
constexpr uint8_t vcdiff_compressor_fgk = 16;
const char* vcdiff_compressor_name(uint8_t id);

// Applies a VCDIFF patch to source into target (replaced); results over
// largest_result are refused before they are written. On any refusal target
// is left empty. Memory stays within the result, the patch and the
// decompressed sections of one window (each at most a few times the window).
vcdiff_status apply_vcdiff_patch(const uint8_t* patch, size_t size, const uint8_t* source, size_t source_size,
                                 uint64_t largest_result, std::vector<uint8_t>& target, vcdiff_details& details);

// Walks the windows' numbers without applying them (no source needed):
// details gets the windows, the compressor, the application header, whether
// every window has its Adler-32 and how far into the source the windows read;
// target_size the result's size.
vcdiff_status describe_vcdiff_patch(const uint8_t* patch, size_t size, vcdiff_details& details,
                                    uint64_t& target_size);

// ---- the format's pieces, for tests ----

// RFC 3284's integer: base 128, most significant digit first, the high bit
// on every byte but the last. Appended to out.
void append_vcdiff_number(std::vector<uint8_t>& out, uint64_t value);
// Reads one at position (advanced); false when it runs past end or does not fit 64 bits.
bool read_vcdiff_number(const uint8_t* bytes, size_t end, size_t& position, uint64_t& value);

// Palettes from the files that editors write and the states that emulators
// save, on buffers: each source is recognised by its content (its name's
// extension only settles what the size alone leaves open) and comes out as
// SNES colours in CGRAM order. Nothing here touches a file; the caller reads
// the file whole and names it in the texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a source was recognised as.
enum palette_source_kind : int {
    source_snes_colours = 0,  // raw SNES colours: 2 bytes little-endian each (a CGRAM dump)
    source_raw_rgb,           // raw 24-bit RGB, 3 bytes each (768 bytes: also an Adobe colour table)
    source_raw_rgb6,          // raw RGB of 6-bit channels (VGA)
    source_act,               // Adobe colour table of 772 bytes, with its count
    source_jasc,              // JASC-PAL text
    source_riff,              // Microsoft RIFF palette
    source_gimp,              // GIMP palette text
    source_tile_layer,        // Tile Layer Pro palette
    source_json,              // SuperFamiconv's JSON palette
    source_snes9x,            // Snes9x snapshot
    source_bsnes,             // bsnes v094 / bsnes-mercury state
    source_mesen,             // Mesen2 state
    source_zsnes,             // ZSNES state
};

// How a file without a format of its own (raw bytes) is read where its size
// fits more than one reading. Files with a signature ignore it.
enum palette_raw_reading : int {
    raw_by_content = 0,  // the size decides, the extension breaks ties; else refused
    raw_as_snes = 1,
    raw_as_rgb = 2,
    raw_as_rgb6 = 3,
};

enum palette_source_status : int {
    palette_source_ok = 0,
    // ---- raw files ----
    source_empty,               // no bytes
    source_odd_length,          // a: size (neither 2 nor 3 bytes a colour)
    source_ambiguous_size,      // a: size, b: RGB colours, c: SNES colours
    source_six_bit_ambiguous,   // 768 bytes all at most 63
    source_too_many_colours,    // a: colours (more than 256)
    source_not_snes_colours,    // a: words with bit 15 set, b: words
    source_not_rgb_length,      // a: size (not a multiple of 3)
    source_six_bit_over_63,     // a: offset, b: value
    // ---- text palettes ----
    source_text_bad_version,    // found: version line (JASC-PAL)
    source_text_bad_count,      // found: count line (JASC-PAL)
    source_count_disagrees,     // a: count given, b: colours there
    source_text_bad_line,       // a: line (not three whole numbers)
    source_text_value_over_255, // a: line, b: value
    source_no_colours,          // a palette without one colour
    // ---- binary palettes ----
    source_riff_no_data,        // no data chunk
    source_riff_yuv,            // a YUV palette
    source_block_past_end,      // found: block name, a: offset, b: length, c: bytes there
    source_act_bad_transparent, // a: index
    source_tpl_nes,             // Tile Layer Pro palette of NES colour numbers
    source_tpl_unknown_type,    // a: type byte
    source_tpl_remainder,       // a: bytes of colours
    source_gamecube_texture,    // a GameCube / Wii texture
    source_json_damaged,        // a: byte offset
    source_json_too_large,      // a: size
    source_json_no_palettes,    // neither key
    source_json_bad_shape,      // found: key
    source_json_bad_colour,     // found: the string
    source_json_native_range,   // a: value
    // ---- savestates and their wrappers ----
    state_unknown_format,       // found: first bytes
    state_unknown_version,      // found: format, version: found, known: those known
    state_unknown_profile,      // found: profile
    state_truncated,            // found: format, a: size, b: least size
    state_block_missing,        // found: format, version: block
    state_cgram_damaged,        // found: format, a: words with bit 15 set
    state_other_console,        // found: console
    state_damaged,              // found: format, a: byte offset
    inflate_too_large,          // found: container, a: limit
    inflate_damaged,            // found: container
    inflate_truncated,          // found: container
    rzip_size_disagrees,        // a: size declared, b: size the chunks give
};

// The most bytes a compressed state may inflate to: the largest state of
// these emulators is under 3 MiB (Mesen2 itself refuses 10 MB).
constexpr size_t largest_inflated_state = size_t{16} << 20;
// JSON palettes are a few KiB; a larger file is no palette.
constexpr size_t largest_json_palette = size_t{1} << 20;

struct palette_fault {
    palette_source_status status = palette_source_ok;
    uint64_t a = 0, b = 0, c = 0;
    std::string found;
    std::string version;
    std::string known;
};

struct palette_colours {
    palette_source_kind kind = source_snes_colours;
    std::vector<uint16_t> words;   // BGR555, bit 15 clear, in CGRAM order
    size_t rounded = 0;            // colours the SNES cannot show, cut to 5 bits a channel
    size_t masked = 0;             // raw SNES words whose bit 15 was set (now clear)
    uint32_t riff_version = 0x0300;
    std::string wrapping;          // the containers around a state ("gzip", "RZIP + RASTATE"), empty for none
    std::string version;           // a state's version (and profile)
};

// Reads a palette file or a savestate held whole in data[0, size). name is
// the file's name (only its extension is looked at). Never reads outside the
// buffer; inflates at most largest_inflated_state bytes. Returns
// palette_source_ok with out set, or another status with fault set (out
// untouched).
palette_source_status read_palette_source(const uint8_t* data, size_t size, const std::string& name,
                                          palette_raw_reading reading, palette_colours& out, palette_fault& fault);

// The message for a fault, naming the file at path.
std::string palette_fault_text(const palette_fault& fault, const std::string& path);
// The warnings a palette read gives (rounded colours, bit 15 masked, an unusual
// RIFF version), one text each, naming the file at path.
std::vector<std::string> palette_warning_texts(const palette_colours& colours, const std::string& path);
// The name of what a source was recognised as ("GIMP", "Snes9x 12 (gzip)").
std::string palette_source_name(const palette_colours& colours);

// ---- 8 bits a channel to the SNES and back ----

// c >> 3 per channel (the rule SuperFamiconv and its users follow); rounded is
// set when the colour is not one the SNES shows exactly.
uint16_t snes_word_from_rgb(uint8_t red, uint8_t green, uint8_t blue, bool& rounded);

// ---- palette files written ----

enum palette_file_format : int {
    palette_file_gimp = 0,  // .gpl
    palette_file_act = 1,   // .act (768 bytes, or 772 with the count when under 256 colours)
    palette_file_jasc = 2,  // JASC-PAL (.pal), CR LF
    palette_file_snes = 3,  // raw SNES colours (.bin, .cgr)
};

// The file holding words (1 to 256 SNES colours) in that format; name goes
// into the GIMP palette's Name line.
std::vector<uint8_t> palette_file_bytes(const std::vector<uint16_t>& words, palette_file_format format,
                                        const std::string& name);

// The game's table of packed graphics: where it lies in the image, its
// five-byte records, the length of a graphic file the game reads whole, where
// new streams point, and the parts of an image that packed data may never
// cover. On buffers; image offsets count from the first byte after any
// copier header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rom/internal_header.h"
#include "rom/snes_rom.h"

constexpr uint32_t graphics_table_address = 0xC1E391;  // SNES (HiROM) address of the first record
constexpr int graphics_table_records = 356;
constexpr int graphics_record_size = 5;                 // 24-bit pointer, 16-bit unpacked size
constexpr uint32_t hirom_space_end = 0x400000;          // a 24-bit HiROM pointer reaches no further

// Image offsets [begin, end).
struct byte_range {
    uint64_t begin = 0;
    uint64_t end = 0;
    constexpr uint64_t size() const { return end - begin; }
};

constexpr bool ranges_overlap(const byte_range& a, const byte_range& b) { return a.begin < b.end && b.begin < a.end; }

// The table's bytes, and record k's SNES address and image offset (k from 0 to 355).
constexpr byte_range graphics_table_range{hirom_to_offset(graphics_table_address),
                                          hirom_to_offset(graphics_table_address) +
                                              uint64_t{graphics_table_records} * graphics_record_size};
constexpr uint32_t graphics_record_address(uint64_t k)
{
    return graphics_table_address + static_cast<uint32_t>(graphics_record_size * k);
}
constexpr uint64_t graphics_record_offset(uint64_t k) { return graphics_table_range.begin + graphics_record_size * k; }

// Whether the whole table lies in an image of image_size bytes; when not,
// first_outside is the SNES address of the first record that does not.
bool graphics_table_inside(uint64_t image_size, uint32_t& first_outside);

// One record as the image holds it.
struct graphics_record {
    uint32_t pointer = 0;   // SNES (HiROM) address of the graphic's stream
    uint16_t declared = 0;  // the size the game unpacks the stream to
};

// The record at image offset; false (record untouched) when its five bytes do
// not all lie in the image. Never reads outside it.
bool read_graphics_record(const uint8_t* image, size_t image_size, uint64_t offset, graphics_record& record);
// Rewrites the pointer field (3 bytes) or the size field (2 bytes) of the record at record.
void write_record_pointer(uint8_t* record, uint32_t pointer);
void write_record_size(uint8_t* record, uint16_t declared);

// The game unpacks exactly the size D a record declares, and a last copy may
// run up to this many bytes past it (extraction keeps them in the file): so a
// graphic file of n bytes is read whole when D <= n <= D + allowance.
constexpr uint32_t graphic_length_allowance = 62;
constexpr uint32_t largest_declared_size = 0xFFFF;  // the record's 16-bit field
constexpr bool graphic_length_fits(uint64_t n, uint32_t declared)
{
    return n >= declared && n - declared <= graphic_length_allowance;
}

// A new stream's pointer: insertion points into banks 40-7F, whatever the
// old pointer's bank was, for the image offset of the stream.
constexpr uint32_t new_stream_pointer(uint64_t offset)
{
    return 0x400000u + static_cast<uint32_t>(offset & 0x3FFFFFu);
}

// The internal header's 32 bytes and the vectors after it, up to the end of
// the bank half, at both places an image may hold them (LoROM and HiROM).
constexpr byte_range boot_areas[] = {{lorom_header_offset, 0x8000}, {hirom_header_offset, 0x10000}};

// What packed data may never cover: the table, then the boot areas.
constexpr byte_range protected_ranges[] = {graphics_table_range, boot_areas[0], boot_areas[1]};

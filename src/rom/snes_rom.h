// The ROM image: one cartridge dump held whole in memory, its copier header,
// its internal header, a read cursor and the SNES address conversions.
#pragma once

#include <cstdint>
#include <cstdio>

// One ROM image. Fields in the order the rest of the system knows them.
struct rom_image {
    std::FILE* handle = nullptr;        // open only inside load()
    char path[256] = {};                // at most 255 characters, zero-terminated
    uint8_t* data = nullptr;            // the whole file, copier header included; null until loaded
    bool has_copier_header = false;     // once set in a run it stays set (see load)
    char title[22] = {};                // 21 title bytes as found, then a zero that is never overwritten
    uint8_t map_mode = 0;
    uint8_t rom_version = 0;
    int32_t checksum_complement = 0;
    int32_t checksum = 0;
    int32_t cursor = 0;                 // index into data (copier header included) of the next read
    int32_t size = 0;                   // bytes in data
    // Set by a read that wanted a byte outside data (or on a record without data);
    // cleared by seek() and load(). Lets the decoder and the workflows tell a
    // damaged pointer or stream from good data without any undefined read.
    bool read_fault = false;

    rom_image() = default;
    ~rom_image();
    rom_image(const rom_image&) = delete;
    rom_image& operator=(const rom_image&) = delete;
};

// The one rule for a copier header, which loading and insertion share: a file
// whose size is not a multiple of 0x8000 has 0x200 bytes in front of the image.
constexpr bool size_means_copier_header(uint64_t file_size) { return (file_size & 0x7FFFu) != 0; }

// Copies path into rom.path. Returns 0; returns 1 and leaves rom.path empty when
// the text has more than 255 characters, so that a later load fails instead of
// opening some other, truncated path.
int set_path(rom_image& rom, const char* path);

// Reads the file named by rom.path whole. Returns 0 when it was read (even if no
// internal header is recognised: title is then empty), 1 when it could not be
// opened, sized, allocated or read in full; on 1 the record is unchanged apart
// from path, and "Erro ao abrir arquivo [%s]\n" went to standard output.
// Sets has_copier_header when the size is not a multiple of 0x8000, never clears it.
int load(rom_image& rom);

// Fills title, map_mode, rom_version and the checksums from the LoROM or HiROM
// internal header (LoROM probed first). Without one: "Rom inválida!" on standard
// output and all five cleared. Never reads outside data.
void check_header(rom_image& rom);

// Frees the image and returns the record to its empty state (has_copier_header too).
void reset(rom_image& rom);

// ---- addressing ----

enum address_mode : uint32_t {
    addr_file = 1,   // image offset
    addr_hirom = 2,  // HiROM address
    addr_lorom = 4,  // LoROM address
};

// Pure conversions; they know nothing of a copier header.
constexpr uint32_t lorom_to_offset(uint32_t a) { return ((a & 0x7F0000u) >> 1) + (a & 0x7FFFu); }
constexpr uint32_t hirom_to_offset(uint32_t a) { return a & 0x3FFFFFu; }
constexpr uint32_t offset_to_lorom(uint32_t o)
{
    return (0x8000u + (o & 0x7FFFu) + ((o & 0x7F8000u) << 1)) | 0x800000u;
}
constexpr uint32_t offset_to_hirom(uint32_t o) { return (o & 0x3FFFFFu) + 0xC00000u; }

// Sets the cursor: the first flag of mode that is set decides (file, then HiROM,
// then LoROM; none names offset 0); 0x200 is added when the image has a copier
// header. Only the low 24 bits of address count. Clears read_fault.
void seek(rom_image& rom, uint32_t address, uint32_t mode);

// Little-endian reads at the cursor; each advances the cursor by its width.
// A read of which any byte lies outside data returns 0, reads nothing, and sets
// read_fault; the cursor still advances, so counts stay exact.
uint8_t read8(rom_image& rom);
uint16_t read16(rom_image& rom);
uint32_t read24(rom_image& rom);

// True when n bytes from the cursor lie inside the loaded image.
bool cursor_in_image(const rom_image& rom, int64_t n);

// The ROM image: one cartridge dump held whole in memory, its copier header,
// its internal header, a read cursor and the SNES address conversions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/files.h"

// One ROM image. Fields in the order the rest of the system knows them.
struct rom_image {
    std::FILE* handle = nullptr;        // unused: load() reads the file through base/files
    std::string path;                   // any length (Windows refuses more than 259 characters at load)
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
    // The file the image was read from (links resolved), so that nothing
    // written from it can land on it. Set by load().
    file_identity identity;

    rom_image() = default;
    ~rom_image();
    rom_image(const rom_image&) = delete;
    rom_image& operator=(const rom_image&) = delete;
};

// Exchanges every field of a and b (the records are not copied: each owns its
// buffer), so that an image read beside the one in use can take its place.
void swap_images(rom_image& a, rom_image& b);

// Copies path, whole, into rom.path. Returns 0.
int set_path(rom_image& rom, const char* path);

// Largest ROM file load() takes: far more than any SNES image (HiROM reaches 4 MiB).
constexpr uint64_t largest_rom_file = 64u << 20;

// Reads the file named by rom.path whole, without ever blocking on it. Returns 0
// (file_ok) when it was read (even if no internal header is recognised: title
// is then empty), otherwise the file_status saying why: file_open_failed (1)
// when it could not be opened, file_not_regular for a folder, FIFO, device or
// socket, file_over_limit past largest_rom_file, file_no_memory, file_read_failed,
// file_path_too_long. On failure the record is unchanged apart from path, and
// "Erro ao abrir arquivo [%s]\n" went to standard output.
// Sets has_copier_header when the size is not a multiple of 0x8000, never clears it.
file_status load(rom_image& rom);

// The same for an image already in memory: copies count bytes (at most
// largest_rom_file) as the whole file, with the same copier-header rule and
// header check, and no file identity. Returns 0, file_over_limit or
// file_no_memory (record unchanged on failure); prints nothing but what the
// header check prints.
file_status load_bytes(rom_image& rom, const uint8_t* bytes, size_t count);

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

#include "rom/snes_rom.h"

#include <cstdlib>
#include <cstring>

#include "app/messages.h"

namespace {

constexpr int32_t copier_header_size = 0x200;
constexpr int32_t internal_header_size = 0x20;
constexpr int32_t lorom_header = 0x7FC0;
constexpr int32_t hirom_header = 0xFFC0;
constexpr int32_t map_mode_field = 0x15;

bool header_fits(const rom_image& rom, int32_t base)
{
    return rom.data != nullptr && base >= 0 && base + internal_header_size <= rom.size;
}

// A probe matches when its whole 32-byte header lies in the file and its map-mode
// byte is one of the two values of its kind.
bool probe(const rom_image& rom, int32_t base, uint8_t a, uint8_t b)
{
    if (!header_fits(rom, base))
        return false;
    uint8_t mode = rom.data[base + map_mode_field];
    return mode == a || mode == b;
}

int open_failed(const rom_image& rom, std::FILE* file)
{
    if (file)
        std::fclose(file);
    std::printf(text_open_failed_line, rom.path);
    return 1;
}

}  // namespace

rom_image::~rom_image() { std::free(data); }

int set_path(rom_image& rom, const char* path)
{
    size_t len = std::strlen(path);
    if (len >= sizeof rom.path) {
        rom.path[0] = '\0';
        return 1;
    }
    std::memcpy(rom.path, path, len + 1);
    return 0;
}

int load(rom_image& rom)
{
    std::FILE* file = std::fopen(rom.path, "rb");
    if (!file)
        return open_failed(rom, nullptr);
    rom.handle = file;

    // The image is read into a new buffer first, so any failure leaves the
    // record as it was.
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || length > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
        rom.handle = nullptr;
        return open_failed(rom, file);
    }
    auto* bytes = static_cast<uint8_t*>(std::malloc(length > 0 ? static_cast<size_t>(length) : 1));
    if (!bytes || std::fread(bytes, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
        std::free(bytes);
        rom.handle = nullptr;
        return open_failed(rom, file);
    }
    std::fclose(file);
    rom.handle = nullptr;

    std::free(rom.data);
    rom.data = bytes;
    rom.size = static_cast<int32_t>(length);
    rom.cursor = 0;
    rom.read_fault = false;
    if (size_means_copier_header(static_cast<uint64_t>(rom.size)))
        rom.has_copier_header = true;
    if (rom.has_copier_header)
        rom.cursor = copier_header_size;
    check_header(rom);
    return 0;
}

void check_header(rom_image& rom)
{
    int32_t shift = rom.has_copier_header ? copier_header_size : 0;
    int32_t base;
    if (probe(rom, lorom_header + shift, 0x20, 0x30))
        base = lorom_header + shift;
    else if (probe(rom, hirom_header + shift, 0x21, 0x31))
        base = hirom_header + shift;
    else {
        std::puts(text_invalid_rom_line);
        std::memset(rom.title, 0, sizeof rom.title);
        rom.map_mode = 0;
        rom.rom_version = 0;
        rom.checksum_complement = 0;
        rom.checksum = 0;
        return;
    }
    const uint8_t* h = rom.data + base;
    std::memcpy(rom.title, h, 21);
    rom.title[21] = '\0';
    rom.map_mode = h[0x15];
    rom.rom_version = h[0x1B];
    rom.checksum_complement = h[0x1C] + 256 * h[0x1D];
    rom.checksum = h[0x1E] + 256 * h[0x1F];
}

void reset(rom_image& rom)
{
    std::free(rom.data);
    rom.data = nullptr;
    rom.handle = nullptr;
    std::memset(rom.path, 0, sizeof rom.path);
    rom.has_copier_header = false;
    std::memset(rom.title, 0, sizeof rom.title);
    rom.map_mode = 0;
    rom.rom_version = 0;
    rom.checksum_complement = 0;
    rom.checksum = 0;
    rom.cursor = 0;
    rom.size = 0;
    rom.read_fault = false;
}

void seek(rom_image& rom, uint32_t address, uint32_t mode)
{
    address &= 0xFFFFFFu;
    uint32_t position;
    if (mode & addr_file)
        position = address;
    else if (mode & addr_hirom)
        position = hirom_to_offset(address);
    else if (mode & addr_lorom)
        position = lorom_to_offset(address);
    else
        position = 0;
    rom.cursor = static_cast<int32_t>(position) + (rom.has_copier_header ? copier_header_size : 0);
    rom.read_fault = false;
}

bool cursor_in_image(const rom_image& rom, int64_t n)
{
    return rom.data != nullptr && rom.cursor >= 0 && n >= 0 &&
           static_cast<int64_t>(rom.cursor) + n <= rom.size;
}

namespace {

// Reads width bytes little-endian, or gives 0 and flags the fault.
uint32_t read_le(rom_image& rom, int width)
{
    uint32_t value = 0;
    if (cursor_in_image(rom, width)) {
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | rom.data[rom.cursor + i];
    } else {
        rom.read_fault = true;
    }
    // The cursor stays a valid int32 even after reads past a far seek.
    if (rom.cursor <= INT32_MAX - width)
        rom.cursor += width;
    return value;
}

}  // namespace

uint8_t read8(rom_image& rom) { return static_cast<uint8_t>(read_le(rom, 1)); }
uint16_t read16(rom_image& rom) { return static_cast<uint16_t>(read_le(rom, 2)); }
uint32_t read24(rom_image& rom) { return read_le(rom, 3); }

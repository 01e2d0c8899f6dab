/*
 * Loads a cartridge dump into one owned heap buffer, copies its internal header into the record,
 * and serves little-endian reads through a cursor. Both loading routes meet in take_image, which
 * replaces the buffer, settles the copier header and calls check_header. Then seek turns an
 * address into a cursor position and the readers move on from there. A read outside the data sets
 * read_fault instead of stopping, and the flag holds until the next seek, load or reset, so one
 * test can cover a run of reads.
 */
#include "rom/snes_rom.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "rom/internal_header.h"
#include "rom/rom_file.h"
#include "rom/rom_texts.h"

namespace {

file_status open_failed(const rom_image& rom, file_status status)
{
    print_diagnostic(text_open_failed_line, rom.path.c_str());
    return status;
}

}  // namespace

rom_image::~rom_image() { std::free(data); }

// The fields are listed by hand, so a field added to rom_image needs a line here too. Swapping the
// data pointers keeps one owner for each buffer.
void swap_images(rom_image& a, rom_image& b)
{
    std::swap(a.handle, b.handle);
    std::swap(a.path, b.path);
    std::swap(a.data, b.data);
    std::swap(a.has_copier_header, b.has_copier_header);
    std::swap(a.title, b.title);
    std::swap(a.map_mode, b.map_mode);
    std::swap(a.rom_version, b.rom_version);
    std::swap(a.checksum_complement, b.checksum_complement);
    std::swap(a.checksum, b.checksum);
    std::swap(a.cursor, b.cursor);
    std::swap(a.size, b.size);
    std::swap(a.read_fault, b.read_fault);
    std::swap(a.identity, b.identity);
}

int set_path(rom_image& rom, const char* path)
{
    rom.path = path;
    return 0;
}

namespace {

// Puts a copy of the bytes into rom as its image. Returns file_ok, or
// file_no_memory with the record unchanged.
file_status take_image(rom_image& rom, const uint8_t* bytes, size_t count)
{
    // The size and cursor are int32_t, so a larger count could not be stored.
    if (count > static_cast<size_t>(INT32_MAX))
        return file_over_limit;
    // malloc(0) may return null, which would pass for lack of memory; asking for one byte lets an
    // empty file load.
    auto* copy = static_cast<uint8_t*>(std::malloc(count == 0 ? 1 : count));
    if (!copy)
        return file_no_memory;
    if (count != 0)
        std::memcpy(copy, bytes, count);
    // The old buffer goes only once the copy exists, so the failures above leave the record
    // intact.
    std::free(rom.data);
    rom.data = copy;
    rom.size = static_cast<int32_t>(count);
    rom.cursor = 0;
    rom.read_fault = false;
    // The flag is only set here, never cleared: whole banks loaded into a record that already has
    // it are still read with the 0x200 shift.
    if (loading_skips_copier_header(static_cast<uint64_t>(rom.size)))
        rom.has_copier_header = true;
    if (copier_header_of(static_cast<uint64_t>(rom.size)) == copier_header_odd_size)
        print_odd_size_line(static_cast<uint64_t>(rom.size));
    if (rom.has_copier_header)
        rom.cursor = copier_header_size;
    // Needs data, size and has_copier_header in place. An unrecognised header does not fail the
    // load.
    check_header(rom);
    return file_ok;
}

}  // namespace

file_status load(rom_image& rom)
{
    // The image is read into a new buffer first, so any failure leaves the
    // record as it was.
    std::vector<uint8_t> file;
    file_identity identity;
    file_status status = read_regular_file(rom.path.c_str(), largest_rom_file, file, &identity);
    if (status == file_ok)
        status = take_image(rom, file.data(), file.size());
    if (status != file_ok)
        return open_failed(rom, status);
    // Set only after success, so a failed load keeps the identity that belongs to the old image.
    rom.identity = identity;
    return file_ok;
}

file_status load_bytes(rom_image& rom, const uint8_t* bytes, size_t count)
{
    if (count > largest_rom_file)
        return file_over_limit;
    file_status status = take_image(rom, bytes, count);
    // Drops the identity of an earlier file, which no longer describes these bytes.
    if (status == file_ok)
        rom.identity = file_identity{};
    return status;
}

void check_header(rom_image& rom)
{
    int32_t shift = rom.has_copier_header ? copier_header_size : 0;
    long found = -1;
    // The size test keeps the difference positive before the cast: a 300-byte file counts as
    // headered, and 300 - 512 would become a huge size_t.
    if (rom.data != nullptr && rom.size > shift)
        found = find_internal_header(rom.data + shift, static_cast<size_t>(rom.size - shift));
    if (found < 0) {
        print_diagnostic("%s\n", text_invalid_rom_line);
        std::memset(rom.title, 0, sizeof rom.title);
        rom.map_mode = 0;
        rom.rom_version = 0;
        rom.checksum_complement = 0;
        rom.checksum = 0;
        return;
    }
    const uint8_t* h = rom.data + shift + found;
    std::memcpy(rom.title, h, header_title_size);
    rom.title[header_title_size] = '\0';
    rom.map_mode = h[header_map_mode_field];
    rom.rom_version = h[header_version_field];
    rom.checksum_complement = h[header_checksum_fields] + 256 * h[header_checksum_fields + 1];
    rom.checksum = h[header_checksum_fields + 2] + 256 * h[header_checksum_fields + 3];
}

void reset(rom_image& rom)
{
    std::free(rom.data);
    rom.data = nullptr;
    rom.handle = nullptr;
    rom.path.clear();
    rom.identity = file_identity{};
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

// Does no bounds check; a position past the data shows up at the next read. LoROM address 0x81A345
// becomes 0x8000 + 0x2345 = 0xA345, and with a copier header the cursor is 0xA545.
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
    // The sum is made in 64 bits so that a cursor near INT32_MAX cannot overflow. Zero bytes at
    // the very end still count as inside.
    return rom.data != nullptr && rom.cursor >= 0 && n >= 0 &&
           static_cast<int64_t>(rom.cursor) + n <= rom.size;
}

namespace {

// Reads width bytes little-endian, or gives 0 and flags the fault.
uint32_t read_le(rom_image& rom, int width)
{
    uint32_t value = 0;
    if (cursor_in_image(rom, width)) {
        // Starts at the highest byte: 34 12 gives 0x12, then 0x1234.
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

// Facts of a cartridge image that loading, extraction and insertion share: the
// copier header, the internal header and its checksum, and the expected game.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of a copier header in front of the image.
constexpr int32_t copier_header_size = 0x200;

// Images come in whole 32 KB banks. A file of whole banks has no copier
// header, one of whole banks and 512 bytes has one; any other size is an odd
// size, which every place that tells of the header names as such. Loading
// reads an odd size as if it had a header (a cut headered dump stays
// readable, as it always was); patches take it as it is (as the usual
// patchers do).
constexpr uint32_t rom_bank_size = 0x8000;
enum copier_header_kind { copier_header_none, copier_header_present, copier_header_odd_size };
constexpr copier_header_kind copier_header_of(uint64_t file_size)
{
    const uint64_t over = file_size % rom_bank_size;
    return over == 0 ? copier_header_none : over == copier_header_size ? copier_header_present : copier_header_odd_size;
}
// Whether loading skips 0x200 bytes of a file of this size.
constexpr bool loading_skips_copier_header(uint64_t file_size)
{
    return copier_header_of(file_size) != copier_header_none;
}
// The bytes of an odd size past its whole banks.
constexpr uint64_t bytes_past_banks(uint64_t file_size) { return file_size % rom_bank_size; }

// Image offsets of the two internal headers (LoROM probed first) and their layout.
constexpr int32_t lorom_header_offset = 0x7FC0;
constexpr int32_t hirom_header_offset = 0xFFC0;
constexpr int32_t internal_header_size = 0x20;
constexpr int32_t header_title_size = 21;
constexpr int32_t header_map_mode_field = 0x15;
constexpr int32_t header_version_field = 0x1B;
constexpr int32_t header_checksum_fields = 0x1C;  // complement then checksum, little-endian

// The title the expected game's internal header holds: 13 letters, 8 blanks, a zero.
constexpr const char expected_rom_id[22] = "GRENDIX&MOLTA        ";

// Image offset of the internal header (LoROM 0x7FC0 when its whole 32 bytes lie
// in the image and its map-mode byte is 0x20 or 0x30, else HiROM 0xFFC0 with
// 0x21 or 0x31), or -1 when neither matches. Never reads outside the image.
long find_internal_header(const uint8_t* image, size_t size);

// The internal header's checksum of an image (copier header excluded), the way
// SNES tools compute it: the byte sum mod 0x10000 with the header's complement
// taken as FF FF and its checksum as 00 00, and an image whose size is no power
// of two mirrored up to the next one. header_base is the header's image offset
// (0x7FC0 or 0xFFC0); the complement is the result ^ 0xFFFF.
uint16_t snes_image_checksum(const uint8_t* image, size_t size, size_t header_base);

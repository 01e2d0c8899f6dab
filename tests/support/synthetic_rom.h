// Builders of synthetic ROM images for tests (files and folders: test_files.h).
// No real game data anywhere: every image is made here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_files.h"

// An image of `size` bytes (filled with `fill`) with a valid internal header:
// HiROM (map mode 0x31 at 0xFFD5) unless lorom is set (0x20 at 0x7FD5).
// title is copied as 21 bytes (blank-padded if shorter).
bytes make_image(size_t size, const char* title = "GRENDIX&MOLTA        ", bool lorom = false,
                 uint8_t fill = 0xFF);

// 512 bytes of copier header (zeros) in front of image.
bytes with_copier_header(const bytes& image);

void put_bytes(bytes& image, size_t offset, const bytes& data);
void put_le(bytes& image, size_t offset, uint32_t value, int width);
uint32_t get_le(const bytes& image, size_t offset, int width);

// Writes graphics table record k (at image offset 0x01E391 + 5k).
void put_record(bytes& image, int k, uint32_t pointer, uint16_t unpacked_size);

// A packed stream made of literals only, independent of the encoders under test.
bytes pack_literals(const bytes& data);

// The game image the workflow tests use: every one of the 356 records points
// (with HiROM bank C0-FF, or 40-7F when low_banks) to a literal-only stream of a
// graphic made by graphic_bytes(k), streams back to back from image offset 0x200000.
bytes make_game_image(size_t size = 0x300000, bool low_banks = false);
bytes graphic_bytes(int k);  // deterministic, 1 to ~300 bytes, varied content

// Deterministic generator for seeded test data.
struct test_random {
    uint64_t state;
    explicit test_random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next();
    uint32_t below(uint32_t n) { return next() % n; }
};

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

// Deterministic generator (splitmix64) for seeded test and benchmark data:
// the same numbers on every run and machine.
struct test_random {
    uint64_t state;
    explicit test_random(uint64_t seed) : state(seed) {}
    uint64_t next64()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t next() { return static_cast<uint32_t>(next64()); }
    uint32_t below(uint64_t n) { return static_cast<uint32_t>(next64() % n); }   // 0 .. n-1
    int pick(int n) { return static_cast<int>(below(static_cast<uint64_t>(n))); }  // 0 .. n-1
    int range(int lo, int hi) { return lo + static_cast<int>(below(static_cast<uint64_t>(hi - lo + 1))); }
    bool chance(int percent) { return below(100) < static_cast<uint32_t>(percent); }
};

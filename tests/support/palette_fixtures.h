// Palette files and emulator savestates made byte by byte for the tests, the
// fuzz seeds and the benchmarks, laid out as each program writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_files.h"

// 256 SNES colours, every one different, bit 15 clear.
std::vector<uint16_t> test_cgram();
// The words as CGRAM holds them: little-endian.
bytes cgram_bytes(const std::vector<uint16_t>& words);

// zlib's gzip (as gzopen writes it) and zlib streams, level 6.
bytes gzip_bytes(const bytes& data);
bytes zlib_bytes(const bytes& data);
// RetroArch's RZIP (version 1, chunks of chunk bytes) and RASTATE (version 1:
// MEM, then END).
bytes rzip_bytes(const bytes& data, size_t chunk = 131072);
bytes rastate_bytes(const bytes& core_state);

// A Snes9x snapshot of that version: NAM, CPU, REG, PPU (CGDATA big-endian
// after 64 bytes, 63 before version 11), VRA, RAM, then extra bytes of SRA.
bytes snes9x_state(const std::vector<uint16_t>& cgram, int version = 12, size_t sram = 8192);
// A bsnes-mercury version 27 state of profile "Accuracy", "Balanced" or
// "Performance" and its size, the CGRAM where the core puts it; ram bytes of
// cartridge RAM first.
bytes bsnes_state(const std::vector<uint16_t>& cgram, const std::string& profile, size_t ram = 0);
// A Mesen2 2.1.1 state (format 4, SNES), its body zlib-compressed or raw;
// padding bytes of other records before ppu.cgram.
bytes mesen_state(const std::vector<uint16_t>& cgram, bool compressed = true, size_t padding = 70000);
// A ZSNES V143 state.
bytes zsnes_state(const std::vector<uint16_t>& cgram);

// BPS's own pieces, shared by its maker and its applier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Actions' codes, the low two bits of each action's number.
enum bps_action : uint64_t { source_read = 0, target_read = 1, source_copy = 2, target_copy = 3 };

constexpr size_t bps_magic_size = 4;  // "BPS1"
// The magic, three numbers of a byte each at least, and the three CRC32s.
constexpr size_t bps_smallest_patch = 4 + 3 + 12;
constexpr size_t bps_footer_size = 12;

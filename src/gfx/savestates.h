// Emulator savestates inside gfx: their wrappers (gzip, RetroArch's RZIP and
// RASTATE) undone and the CGRAM taken from the emulator's own layout. The
// palette reader hands a file here when it starts with one of their
// signatures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/palette_sources.h"

// True when data starts as a savestate or one of its wrappers does.
bool starts_as_savestate(const uint8_t* data, size_t size);

// The CGRAM of the state in data[0, size) as 256 SNES colours. Returns
// palette_source_ok with out set, or another status with fault set.
palette_source_status read_savestate(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault);

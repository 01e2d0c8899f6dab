// An adapter of the decoder (codec/lz.h) to a loaded ROM image: it unpacks
// the packed stream at the image's cursor.
#pragma once

#include <cstdint>

#include "codec/lz.h"
#include "rom/snes_rom.h"

// Unpacks the stream made of the bytes from the cursor to the end of the image
// (as lz_decode). Advances the cursor by out.consumed.
// A cursor outside the image (or at its end) gives 1 with lz_stream_truncated
// and leaves the cursor. A truncated stream also sets rom.read_fault.
int lz_decompress_at_cursor(rom_image& rom, uint32_t declared_size, lz_unpacked& out);

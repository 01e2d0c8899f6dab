/*
 * Feeds lz_decode from the image's cursor and moves the cursor past what was consumed.
 */
#include "workflows/common/rom_cursor_adapter.h"

int lz_decompress_at_cursor(rom_image& rom, uint32_t declared_size, lz_unpacked& out)
{
    // Checked before the subtraction below, whose negative result would become a huge size_t.
    if (rom.data == nullptr || rom.cursor < 0 || rom.cursor >= rom.size) {
        out.bytes.clear();
        out.produced = 0;
        out.consumed = 0;
        out.status = lz_stream_truncated;
        rom.read_fault = true;
        return 1;
    }
    size_t available = static_cast<size_t>(rom.size - rom.cursor);
    int result = lz_decode(rom.data + rom.cursor, available, declared_size, out);
    rom.cursor += out.consumed;
    if (out.status == lz_stream_truncated)
        rom.read_fault = true;
    return result;
}

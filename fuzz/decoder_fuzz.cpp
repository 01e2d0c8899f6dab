// The decoder on arbitrary streams, declared sizes and image sizes.
//
// Input: a 3-byte little-endian declared size (from 0x800000 on it counts
// down from 0xFFFFFFFF instead, for the sizes no table can give), a 2-byte
// start offset, then the image's bytes. The stream is decoded twice, from memory with lz_decode and at
// the cursor of an in-memory rom_image with lz_decompress, and both must agree.
#include <cstdlib>
#include <cstring>

#include <vector>

#include "base/messages.h"
#include "codec/lz.h"
#include "fuzz_support.h"
#include "rom/internal_header.h"
#include "rom/snes_rom.h"
#include "workflows/common/rom_cursor_adapter.h"

namespace {

void ignore_diagnostic(const char*) {}  // "Rom inválida!" for nearly every input

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    if (n < 5)
        return 0;
    uint32_t declared = data[0] | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16;
    if (declared >= 0x800000)
        declared = 0xFFFFFFFFu - (declared & 0xFFFF);
    uint32_t start = data[3] | static_cast<uint32_t>(data[4]) << 8;
    set_diagnostic_writer(ignore_diagnostic);

    // The image behind a copier header, loaded from memory into a buffer of its
    // exact size, so that any read past it is caught.
    std::vector<uint8_t> file(copier_header_size, 0);
    file.insert(file.end(), data + 5, data + n);
    rom_image rom;
    FUZZ_CHECK(load_bytes(rom, file.data(), file.size()) == 0);
    const size_t shift = rom.has_copier_header ? copier_header_size : 0;
    const uint8_t* image = rom.data + shift;
    size_t image_size = file.size() - shift;
    seek(rom, start, addr_file);

    lz_unpacked at_cursor;
    int result = lz_decompress_at_cursor(rom, declared, at_cursor);
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(at_cursor.produced == static_cast<int32_t>(at_cursor.bytes.size()));
    FUZZ_CHECK(at_cursor.consumed >= 0);

    if (start >= image_size) {
        FUZZ_CHECK(result == 1 && at_cursor.status == lz_stream_truncated);
        return 0;
    }
    FUZZ_CHECK(rom.cursor == static_cast<int32_t>(shift + start) + at_cursor.consumed);
    size_t available = image_size - start;
    FUZZ_CHECK(static_cast<size_t>(at_cursor.consumed) <= available);
    if (result == 0) {
        FUZZ_CHECK(at_cursor.status == lz_decoded);
        FUZZ_CHECK(at_cursor.produced >= static_cast<int32_t>(declared));
        FUZZ_CHECK(at_cursor.produced <= static_cast<int32_t>(declared) + lz_room);
        FUZZ_CHECK(at_cursor.consumed > 0);
    } else if (declared > lz_max_declared_size) {
        FUZZ_CHECK(at_cursor.status == lz_size_too_large && at_cursor.consumed == 0);
    } else {
        FUZZ_CHECK(at_cursor.status == lz_bad_distance || at_cursor.status == lz_stream_truncated);
    }

    // The same stream copied to a buffer of exactly its length.
    std::vector<uint8_t> stream(image + start, image + image_size);
    lz_unpacked in_memory;
    int same = lz_decode(stream.data(), stream.size(), declared, in_memory);
    FUZZ_CHECK(same == result);
    FUZZ_CHECK(in_memory.status == at_cursor.status);
    FUZZ_CHECK(in_memory.consumed == at_cursor.consumed);
    FUZZ_CHECK(in_memory.bytes == at_cursor.bytes);

    // Decoding only the consumed bytes gives the same result when it succeeded.
    if (result == 0) {
        lz_unpacked exact;
        FUZZ_CHECK(lz_decode(stream.data(), static_cast<size_t>(in_memory.consumed), declared, exact) == 0);
        FUZZ_CHECK(exact.bytes == in_memory.bytes && exact.consumed == in_memory.consumed);
    }
    return 0;
}

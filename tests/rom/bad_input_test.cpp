// Damaged and short ROM files through the ROM reader and the decoder, walked
// the way extraction walks them: every read stays inside the image, every
// failure is told apart from good data.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "codec/lz.h"
#include "rom/snes_rom.h"
#include "support/synthetic_rom.h"
#include "workflows/common/rom_cursor_adapter.h"

namespace {

constexpr uint32_t table_address = 0xC1E391;
constexpr int record_count = 356;

// What reading the table and decoding each record gave.
struct walk_result {
    int records_read = 0;              // records before the table ran out of the image
    std::map<int, int> failed;         // record -> lz_decode_status of a failed decoding
    std::map<int, bytes> unpacked;     // record -> bytes of a good decoding
};

walk_result walk_table(rom_image& rom)
{
    walk_result walk;
    for (int k = 0; k < record_count; ++k) {
        seek(rom, table_address + 5 * static_cast<uint32_t>(k), addr_hirom);
        uint32_t pointer = read24(rom);
        uint16_t declared = read16(rom);
        if (rom.read_fault) {
            EXPECT_EQ(declared, 0u) << "a read past the end gives 0";
            break;
        }
        ++walk.records_read;
        seek(rom, pointer, addr_hirom);
        int32_t start = rom.cursor;
        lz_unpacked out;
        int result = lz_decompress_at_cursor(rom, declared, out);
        EXPECT_EQ(out.produced, static_cast<int32_t>(out.bytes.size())) << k;
        EXPECT_LE(out.produced, declared + lz_room) << k;
        if (start >= 0 && start < rom.size) {
            EXPECT_EQ(rom.cursor, start + out.consumed) << k;
        }
        EXPECT_LE(rom.cursor, std::max(rom.size, start)) << k;
        if (result == 0)
            walk.unpacked[k] = out.bytes;
        else
            walk.failed[k] = out.status;
    }
    return walk;
}

// The image offset of record k's stream in a game image.
size_t stream_offset(const bytes& image, int k)
{
    return hirom_to_offset(get_le(image, 0x01E391 + 5 * static_cast<size_t>(k), 3));
}

bytes cut(bytes image, size_t size)
{
    image.resize(size);
    return image;
}

// Points record k at a stream placed at offset.
void put_stream(bytes& image, int k, size_t offset, const bytes& stream, uint16_t declared)
{
    put_bytes(image, offset, stream);
    put_record(image, k, offset_to_hirom(static_cast<uint32_t>(offset)), declared);
}

std::map<int, int> all_failing(int from, int to, int status)
{
    std::map<int, int> failed;
    for (int k = from; k < to; ++k)
        failed[k] = status;
    return failed;
}

TEST(RomBadInput, ShortAndDamagedImagesGiveCleanResults)
{
    const bytes game = make_game_image();
    const size_t cut_stream = stream_offset(game, 200) + 5;

    struct row {
        const char* name;
        std::function<bytes()> file;
        bool has_header;                // the internal header is found
        int records_read;
        std::map<int, int> failed;      // every other record read decodes to its graphic
    } rows[] = {
        {"empty file", [] { return bytes(); }, false, 0, {}},
        {"0x7000 bytes", [] { return bytes(0x7000, 0xFF); }, false, 0, {}},
        {"one byte short of the table",
         [&] { return with_copier_header(cut(game, 0x01E391 + 5 * record_count - 1)); }, true, 355,
         all_failing(0, 355, lz_stream_truncated)},
        {"cut inside the pointer table", [&] { return with_copier_header(cut(game, 0x01E391 + 5 * 100 + 3)); },
         true, 100, all_failing(0, 100, lz_stream_truncated)},
        {"cut inside a packed stream", [&] { return with_copier_header(cut(game, cut_stream)); }, true, 356,
         all_failing(200, 356, lz_stream_truncated)},
        {"pointers past the image's end",
         [&] {
             bytes image = game;
             put_record(image, 7, 0xFFFFFF, 16);                                   // far past
             put_record(image, 8, offset_to_hirom(static_cast<uint32_t>(image.size())), 16);  // just past
             put_stream(image, 9, image.size() - 1, {0x00}, 16);                  // a flag byte, then the end
             put_stream(image, 10, image.size() - 4, {0x00, 0x41, 0x42, 0x43}, 3);  // ends exactly at the end
             return image;
         },
         true, 356, {{7, lz_stream_truncated}, {8, lz_stream_truncated}, {9, lz_stream_truncated}}},
        {"streams that copy from nowhere",
         [&] {
             bytes image = game;
             put_stream(image, 20, 0x2F0000, {0x40, 0x41, 0x04, 0x00}, 8);   // distance 0
             put_stream(image, 21, 0x2F0010, {0x40, 0x41, 0x08, 0x02}, 8);   // 2 back after 1 byte
             put_stream(image, 22, 0x2F0020, {0x80, 0xFC, 0x01}, 8);         // a copy before any byte
             put_stream(image, 23, 0x2F0030, {0x40, 0x41, 0xFC, 0x01}, 8);   // valid: 1 back after 1 byte
             return image;
         },
         true, 356, {{20, lz_bad_distance}, {21, lz_bad_distance}, {22, lz_bad_distance}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scratch_folder folder;
        bytes file = r.file();
        write_file("rom.sfc", file);
        rom_image rom;
        ASSERT_EQ(set_path(rom, "rom.sfc"), 0);
        ASSERT_EQ(load(rom), 0);
        EXPECT_EQ(rom.size, static_cast<int32_t>(file.size()));
        EXPECT_EQ(rom.title[0] != '\0', r.has_header);
        EXPECT_EQ(rom.title[21], '\0');

        walk_result walk = walk_table(rom);
        EXPECT_EQ(walk.records_read, r.records_read);
        EXPECT_EQ(walk.failed, r.failed);
        for (const auto& [k, unpacked] : walk.unpacked) {
            bytes expected = k == 10 && r.failed.count(9) ? bytes{0x41, 0x42, 0x43}
                           : k == 23 && r.failed.count(20) ? bytes(64, 0x41)
                                                            : graphic_bytes(k);
            EXPECT_EQ(unpacked, expected) << "record " << k;
        }
    }
}

}  // namespace

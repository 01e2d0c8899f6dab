/*
 * Checks the arithmetic around a table of 356 five-byte records at image offset 0x01E391. The
 * first test goes from the whole table's fit in an image down to one record written into a buffer
 * and read back; the second covers length and pointer rules. All of it works on numbers and a
 * plain buffer, with no ROM loaded.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rom/graphics_table.h"

namespace {

// Where the table ends against the image's end: a record is read only whole,
// and the first record that is not whole is the one named.
TEST(GraphicsTable, RecordsAreReadOnlyWholeInsideTheImage)
{
    const uint64_t start = 0x01E391;
    // 356 records of 5 bytes are 0x6F4 bytes, so the end is 0x01EA85 and the last record starts at
    // 0x01EA80.
    const uint64_t end = start + 5 * 356;
    struct row {
        uint64_t image_size;
        bool inside;
        // A console address, not an image offset. With start + 5 bytes record 0 is whole, so
        // record 1 at 0xC1E396 is named.
        uint32_t first_outside;
    } rows[] = {
        {0, false, 0xC1E391},
        {start, false, 0xC1E391},
        {start + 4, false, 0xC1E391},
        {start + 5, false, 0xC1E396},
        {end - 1, false, 0xC1EA80},
        {end, true, 0},
        {0x400000, true, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.image_size);
        uint32_t first_outside = 0;
        EXPECT_EQ(graphics_table_inside(r.image_size, first_outside), r.inside);
        EXPECT_EQ(first_outside, r.first_outside);
    }

    std::vector<uint8_t> image(0x20000, 0);
    const uint64_t last = graphics_record_offset(355);
    EXPECT_EQ(last, end - 5);
    EXPECT_EQ(graphics_record_address(355), 0xC1EA80u);
    write_record_pointer(&image[last], 0x5A1234);
    write_record_size(&image[last], 0xBEEF);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + static_cast<long>(last), image.begin() + static_cast<long>(end)),
              (std::vector<uint8_t>{0x34, 0x12, 0x5A, 0xEF, 0xBE}));
    graphics_record record;
    ASSERT_TRUE(read_graphics_record(image.data(), end, last, record));
    EXPECT_EQ(record.pointer, 0x5A1234u);
    EXPECT_EQ(record.declared, 0xBEEF);
    graphics_record untouched{1, 2};
    EXPECT_FALSE(read_graphics_record(image.data(), end - 1, last, untouched));
    // Adding 5 to this offset wraps to 2, which a plain sum check would accept as inside the
    // image.
    EXPECT_FALSE(read_graphics_record(image.data(), end, UINT64_MAX - 2, untouched));
    EXPECT_EQ(untouched.pointer, 1u);
    EXPECT_EQ(untouched.declared, 2);
}

TEST(GraphicsTable, LengthsTheGameReadsWholeAndNewPointers)
{
    // A graphic may run up to 62 bytes over its declared length but may not fall short: for 100,
    // 162 fits and 163 does not.
    struct row {
        uint64_t n;
        uint32_t declared;
        bool fits;
    } rows[] = {
        {99, 100, false}, {100, 100, true}, {162, 100, true}, {163, 100, false},
        {0, 0, true},     {62, 0, true},    {63, 0, false},   {0xFFFF + 62, 0xFFFF, true},
    };
    for (const row& r : rows)
        EXPECT_EQ(graphic_length_fits(r.n, r.declared), r.fits) << r.n << " for " << r.declared;
    EXPECT_EQ(new_stream_pointer(0x180000), 0x580000u);
    EXPECT_EQ(new_stream_pointer(0x3FFFFF), 0x7FFFFFu);
    EXPECT_EQ(new_stream_pointer(0x400000), 0x400000u);  // a 24-bit pointer wraps at the HiROM space's end
}

}  // namespace

/*
 * Checks, reads and patches graphics table records in raw image bytes; the reader checks its
 * bounds, but the writers receive no length, so callers must pass a record wholly inside the
 * image.
 */
#include "rom/graphics_table.h"

bool graphics_table_inside(uint64_t image_size, uint32_t& first_outside)
{
    if (graphics_table_range.end <= image_size)
        return true;
    const uint64_t start = graphics_table_range.begin;
    // An image ending 12 bytes into the table holds records 0 and 1 whole; 12 / 5 = 2 gives
    // C1E39B.
    first_outside = graphics_record_address(image_size <= start ? 0 : (image_size - start) / graphics_record_size);
    return false;
}

bool read_graphics_record(const uint8_t* image, size_t image_size, uint64_t offset, graphics_record& record)
{
    // Testing offset first keeps the unsigned subtraction from wrapping.
    if (offset > image_size || image_size - offset < graphics_record_size)
        return false;
    const uint8_t* bytes = image + offset;
    record.pointer = static_cast<uint32_t>(bytes[0] | bytes[1] << 8) | static_cast<uint32_t>(bytes[2]) << 16;
    record.declared = static_cast<uint16_t>(bytes[3] | bytes[4] << 8);
    return true;
}

void write_record_pointer(uint8_t* record, uint32_t pointer)
{
    for (int i = 0; i < 3; ++i)
        record[i] = static_cast<uint8_t>(pointer >> (8 * i));
}

void write_record_size(uint8_t* record, uint16_t declared)
{
    record[3] = static_cast<uint8_t>(declared);
    record[4] = static_cast<uint8_t>(declared >> 8);
}

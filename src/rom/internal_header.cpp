#include "rom/internal_header.h"

namespace {

// The image's bytes with the header's complement field read as FF FF and its
// checksum field as 00 00.
struct checksum_view {
    const uint8_t* image;
    size_t header_base;
    bool has_header;

    uint64_t sum(size_t from, size_t count) const
    {
        uint64_t total = 0;
        for (size_t i = 0; i < count; ++i)
            total += image[from + i];
        if (has_header) {
            static const uint8_t counted_as[4] = {0xFF, 0xFF, 0x00, 0x00};
            for (size_t i = 0; i < 4; ++i) {
                size_t at = header_base + header_checksum_fields + i;
                if (at >= from && at < from + count)
                    total = total - image[at] + counted_as[i];
            }
        }
        return total;
    }
};

// Sum of length bytes from `from`, mirrored up to a power of two: the largest
// power of two not above length, then the rest (itself mirrored the same way)
// repeated until it fills that power of two again. length becomes the mirrored size.
uint64_t mirrored_sum(const checksum_view& view, size_t from, size_t& length, size_t mask)
{
    while (mask != 0 && (length & mask) == 0)
        mask >>= 1;
    uint64_t sum = view.sum(from, mask);
    size_t rest = length - mask;
    if (rest != 0) {
        uint64_t rest_sum = mirrored_sum(view, from + mask, rest, mask >> 1);
        while (rest < mask) {
            rest += rest;
            rest_sum += rest_sum;
        }
        sum += rest_sum;
        length = mask + mask;
    }
    return sum;
}

}  // namespace

uint16_t snes_image_checksum(const uint8_t* image, size_t size, size_t header_base)
{
    checksum_view view{image, header_base, header_base + internal_header_size <= size};
    size_t length = size;
    return static_cast<uint16_t>(mirrored_sum(view, 0, length, ~(~size_t{0} >> 1)) & 0xFFFF);
}

long find_internal_header(const uint8_t* image, size_t size)
{
    auto probe = [&](size_t base, uint8_t a, uint8_t b) {
        if (base + internal_header_size > size)
            return false;
        uint8_t mode = image[base + header_map_mode_field];
        return mode == a || mode == b;
    };
    if (probe(lorom_header_offset, 0x20, 0x30))
        return lorom_header_offset;
    if (probe(hirom_header_offset, 0x21, 0x31))
        return hirom_header_offset;
    return -1;
}


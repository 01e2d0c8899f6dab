/*
 * Makes ROM images from nothing and reads or writes their fields. make_image lays down the header,
 * and make_game_image adds 356 streams from graphic_bytes and pack_literals, with a record
 * pointing at each. Content depends only on the arguments, so a test can call graphic_bytes(k)
 * again to learn what record k should unpack to.
 */
#include "support/synthetic_rom.h"

#include <cstring>
#include <stdexcept>

bytes make_image(size_t size, const char* title, bool lorom, uint8_t fill)
{
    bytes image(size, fill);
    size_t base = lorom ? 0x7FC0 : 0xFFC0;
    // An image too small for the header keeps only its fill bytes.
    if (base + 0x20 <= size) {
        size_t len = std::strlen(title);
        // The title field is 21 bytes: shorter titles are padded with spaces, longer ones cut.
        for (size_t i = 0; i < 21; ++i)
            image[base + i] = i < len ? static_cast<uint8_t>(title[i]) : ' ';
        image[base + 0x15] = lorom ? 0x20 : 0x31;
        image[base + 0x1B] = 0x01;
        // The two words add up to 0xFFFF, as a header's complement and checksum do; they are
        // fixed, not summed from the image.
        put_le(image, base + 0x1C, 0x1234, 2);
        put_le(image, base + 0x1E, 0xEDCB, 2);
    }
    return image;
}

bytes with_copier_header(const bytes& image)
{
    bytes file(0x200 + image.size(), 0);
    std::copy(image.begin(), image.end(), file.begin() + 0x200);
    return file;
}

void put_bytes(bytes& image, size_t offset, const bytes& data)
{
    if (offset + data.size() > image.size())
        throw std::out_of_range("put_bytes past the image");
    std::copy(data.begin(), data.end(), image.begin() + static_cast<long>(offset));
}

void put_le(bytes& image, size_t offset, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        image.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t get_le(const bytes& image, size_t offset, int width)
{
    uint32_t value = 0;
    // Starts at the highest byte, so 34 12 reads as 0x1234.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | image.at(offset + static_cast<size_t>(i));
    return value;
}

void put_record(bytes& image, int k, uint32_t pointer, uint16_t unpacked_size)
{
    size_t at = 0x01E391 + 5 * static_cast<size_t>(k);
    put_le(image, at, pointer, 3);
    put_le(image, at + 3, unpacked_size, 2);
}

// A zero flag byte precedes each group of up to eight literals, so 10 bytes pack into 12.
bytes pack_literals(const bytes& data)
{
    bytes out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i % 8 == 0)
            out.push_back(0x00);
        out.push_back(data[i]);
    }
    return out;
}

bytes graphic_bytes(int k)
{
    test_random random(static_cast<uint64_t>(k) + 7);
    // Sizes run from 1 to 300, never empty: k = 10 gives 1 + 370 % 300 = 71.
    size_t n = 1 + (static_cast<size_t>(k) * 37) % 300;
    bytes data(n);
    for (size_t i = 0; i < n; ++i) {
        switch (k % 4) {
        case 0: data[i] = static_cast<uint8_t>(random.next()); break;  // noise
        case 1: data[i] = (i / 16) % 3 == 0 ? 0 : static_cast<uint8_t>(i); break;  // zero runs
        case 2: data[i] = static_cast<uint8_t>("GRENDIX"[i % 7]); break;  // period 7
        default: data[i] = static_cast<uint8_t>(k); break;  // one value
        }
    }
    return data;
}

bytes make_game_image(size_t size, bool low_banks)
{
    bytes image = make_image(size);
    size_t at = 0x200000;
    for (int k = 0; k < 356; ++k) {
        bytes graphic = graphic_bytes(k);
        bytes stream = pack_literals(graphic);
        put_bytes(image, at, stream);
        uint32_t pointer = static_cast<uint32_t>(at) + (low_banks ? 0x400000u : 0xC00000u);
        put_record(image, k, pointer, static_cast<uint16_t>(graphic.size()));
        at += stream.size();
    }
    return image;
}

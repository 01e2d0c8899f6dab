// Writes items into groups of the packed format; shared by every encoder,
// those built for wide instruction sets too. So it has internal linkage and
// needs no library header: no function built with wider instructions can
// stand in for the one another file uses.
#pragma once

#include <cstdint>

namespace lz_detail {
namespace {

// Opens a group only when an item follows, so no flag byte is left without
// items and a stream ends with the bytes of its last item.
struct stream_writer {
    uint8_t* out;
    int32_t o = 1;           // next output byte; byte 0 is the first flag byte
    int32_t flag_pos = 0;
    unsigned bits = 0;       // the current group's items so far, the newest in bit 0
    int count = 0;           // items in the current group

    explicit stream_writer(uint8_t* buffer) : out(buffer) {}

    void open_if_full()
    {
        if (count == 8) {
            out[flag_pos] = static_cast<uint8_t>(bits);
            flag_pos = o++;
            bits = 0;
            count = 0;
        }
    }
    void literal(uint8_t byte)
    {
        open_if_full();
        out[o++] = byte;
        bits <<= 1;
        ++count;
    }
    // length 2..63, distance 1..1023
    void reference(int length, int distance)
    {
        open_if_full();
        out[o] = static_cast<uint8_t>(length * 4 + (distance >> 8));
        out[o + 1] = static_cast<uint8_t>(distance & 0xFF);
        o += 2;
        bits = (bits << 1) | 1;
        ++count;
    }
    // Writes the greedy choice at p: a back-reference when length > 0, else
    // the literal in[p]. Returns the position after the item.
    int32_t choice(const uint8_t* in, int32_t p, int length, int distance)
    {
        if (length > 0) {
            reference(length, distance);
            return p + length;
        }
        literal(in[p]);
        return p + 1;
    }
    // Returns the packed size.
    int32_t finish()
    {
        out[flag_pos] = static_cast<uint8_t>(bits << (8 - count));
        return o;
    }
};

}  // namespace
}  // namespace lz_detail

// Packed streams written item by item, independent of the encoders under test.
#pragma once

#include <cstdint>
#include <vector>

struct test_item {
    bool reference;
    uint8_t byte;  // a literal's byte
    int length;    // a back-reference's length and distance
    int distance;
};

inline test_item test_literal(uint8_t byte) { return {false, byte, 0, 0}; }
inline test_item test_reference(int length, int distance) { return {true, 0, length, distance}; }

// A flag byte before every group of up to eight items, MSB first, unused bits 0.
inline std::vector<uint8_t> stream_of(const std::vector<test_item>& items)
{
    std::vector<uint8_t> s;
    for (size_t first = 0; first < items.size(); first += 8) {
        size_t flag_at = s.size();
        s.push_back(0);
        for (size_t i = first; i < items.size() && i < first + 8; ++i) {
            const test_item& it = items[i];
            if (it.reference) {
                s[flag_at] |= static_cast<uint8_t>(0x80 >> (i - first));
                s.push_back(static_cast<uint8_t>(it.length << 2 | it.distance >> 8));
                s.push_back(static_cast<uint8_t>(it.distance & 0xFF));
            } else {
                s.push_back(it.byte);
            }
        }
    }
    return s;
}

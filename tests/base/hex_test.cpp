/*
 * Checks, through tables of text and expected outcome, three functions that parse numbers: a
 * strict one that must consume its whole text, a test for bare hexadecimal words, and a lenient
 * one that stops at the first character it can't use. The output variable is preset before each
 * call, so the tables also pin that a refused text leaves the caller's value alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/hex.h"

namespace {

TEST(BaseHex, WholeWords)
{
    struct row {
        const char* text;
        int base;
        uint64_t limit;
        bool read;
        uint64_t value;
    } rows[] = {
        {"c00000", 16, 0xFFFFFF, true, 0xC00000},
        {"0xC00000", 16, 0xFFFFFF, true, 0xC00000},
        {"0X1f", 16, 0xFF, true, 0x1F},
        {"1000000", 16, 0xFFFFFF, false, 0},
        {"ffffffff", 16, 0xFFFFFFFF, true, 0xFFFFFFFF},
        {"1ffffffff", 16, 0xFFFFFFFF, false, 0},
        {"12zz", 16, 0xFFFFFFFF, false, 0},
        {"0x", 16, 0xFF, false, 0},
        {"", 10, 8, false, 0},
        {"8", 10, 8, true, 8},
        {"9", 10, 8, false, 0},
        {"1a", 10, 256, false, 0},
        {"0x10", 10, 256, false, 0},
        {"-1", 10, 255, false, 0},
        {" 1", 10, 255, false, 0},
        {"99999999999999999999999", 10, 256, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // No row expects 77, so a refused text that still wrote its output, even a zero, fails the
        // second check.
        uint64_t value = 77;
        EXPECT_EQ(read_whole_number(r.text, r.base, r.limit, value), r.read);
        EXPECT_EQ(value, r.read ? r.value : 77u);
    }
}

TEST(BaseHex, KeysAndScanfNumbers)
{
    // Here a 0x prefix is refused, though read_hex below skips one.
    for (const char* key : {"c1e391", "0", "ABCDEF"})
        EXPECT_TRUE(is_hex_word(key, std::strlen(key), 6)) << key;
    for (const char* key : {"", "c1e3910", "c1e39g", "0xc1e3", " c1e3"})
        EXPECT_FALSE(is_hex_word(key, std::strlen(key), 6)) << key;

    // The limit is on the value, not the digits: 100000000 overflows 32 bits, while the eleven
    // digits of 000000000ff read as 0xFF.
    struct row {
        const char* text;
        hex_read_status status;
        uint32_t value;
    } rows[] = {
        {"10CC8A", hex_read, 0x10CC8A}, {"  0x180000zz", hex_read, 0x180000}, {"-0", hex_read, 0},
        {"", hex_absent, 5},            {"zz", hex_absent, 5},                {"100000000", hex_too_large, 5},
        {"-1", hex_too_large, 5},       {"000000000ff", hex_read, 0xFF},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        uint32_t value = 5;
        EXPECT_EQ(read_hex(r.text, value), r.status);
        EXPECT_EQ(value, r.value);
    }
}

}  // namespace

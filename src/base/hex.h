// The one reader of hexadecimal (and decimal) numbers in text: the digits,
// whole words as the command line and the picture records take them, and
// data.xml's numbers as the C library's "%x" reads them.
#pragma once

#include <cstddef>
#include <cstdint>

// A digit's value in base 16, either case, or -1.
int hex_digit_value(char c);

// A whole word as a number in base 10 or 16 (16 allows a "0x" prefix): no sign,
// no blanks, at most limit. False, value unchanged, otherwise.
bool read_whole_number(const char* text, int base, uint64_t limit, uint64_t& value);

// True when text is 1 to most_digits hexadecimal digits and nothing else.
bool is_hex_word(const char* text, size_t length, size_t most_digits);

// Reads a hexadecimal number as the C library's "%x" does: leading blanks
// skipped, either case, an optional sign and 0x prefix, stops at the first
// non-digit (it is sscanf "%x"). Returns hex_read and stores it; hex_absent
// when no number stands there, hex_too_large when it needs more than 32 bits
// (nine or more significant digits, or negative), value unchanged in both.
enum hex_read_status { hex_read = 0, hex_absent = 1, hex_too_large = 2 };
hex_read_status read_hex(const char* text, uint32_t& value);

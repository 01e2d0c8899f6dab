/*
 * Turns text into numbers by two routes. The strict route takes a whole zero-terminated word
 * through hex_digit_value and gives up at the first bad character or once the limit is passed. The
 * lenient route lets sscanf do the parsing, then walks the same text again to refuse what 32 bits
 * cannot hold. Neither route writes its output parameter before every test has passed.
 */
#include "base/hex.h"

#include <cctype>
#include <cstdio>

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool read_whole_number(const char* text, int base, uint64_t limit, uint64_t& value)
{
    if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    if (*text == '\0')
        return false;
    uint64_t number = 0;
    for (; *text; ++text) {
        int digit = hex_digit_value(*text);
        if (digit < 0 || digit >= base)
            return false;
        // The limit is tested after each digit, so a 32-bit limit keeps this step far below 64
        // bits. With limit 0xFF, "1FF" grows 1, 1F, 1FF and is refused at the third digit.
        number = number * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (number > limit)
            return false;
    }
    value = number;
    return true;
}

bool is_hex_word(const char* text, size_t length, size_t most_digits)
{
    if (length == 0 || length > most_digits)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (hex_digit_value(text[i]) < 0)
            return false;
    return true;
}

namespace {

// True when the number that "%x" reads from text needs more than 32 bits:
// more than eight significant digits, or a minus sign before a digit other
// than zero (the C library would take either modulo 2^32).
bool hex_number_too_large(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    // The prefix counts only when a digit follows it: in "0xg" the number is the plain 0.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && std::isxdigit(static_cast<unsigned char>(text[2])))
        text += 2;
    while (*text == '0')
        ++text;
    size_t digits = 0;
    while (std::isxdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    // Leading zeros are gone by now, so "-0" has no digits left and passes, while "-1" is refused.
    return digits > 8 || (negative && digits > 0);
}

}  // namespace

hex_read_status read_hex(const char* text, uint32_t& value)
{
    unsigned int number = 0;
    if (std::sscanf(text, "%x", &number) != 1)
        return hex_absent;
    if (hex_number_too_large(text))
        return hex_too_large;
    value = number;
    return hex_read;
}


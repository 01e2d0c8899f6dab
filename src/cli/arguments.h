// What every command of gmtool shares: usage errors, a job's failure, and
// numbers in the arguments.
#pragma once

#include <cstdint>
#include <string>

#include "base/messages.h"

// The reason (already formatted) and the usage text on standard error.
// Returns gmtool_usage.
int usage(const std::string& reason);

// A job's failure: its message on standard error (every failure sets one; a
// general text stands in should one ever not, so no failure goes unsaid).
// Returns gmtool_failed.
int failed();

// A message format filled in, at most 511 bytes (never splitting a character).
std::string formatted(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A whole argument as a number in base 10 or 16 (16 allows a "0x" prefix): no
// sign, no blanks, at most limit. False, value unchanged, otherwise.
bool parse_number(const char* text, int base, uint64_t limit, uint64_t& value);
// The same in base 16 for a 32-bit value.
bool parse_hex(const char* text, uint32_t limit, uint32_t& value);

/*
 * Gives the commands their shared error exits and number parsing. usage and failed print to
 * standard error and return the exit code, so a command can return their result directly. failed
 * takes the pending message from the base layer, so it must run before anything clears or replaces
 * that message.
 */
#include "cli/arguments.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console_output.h"
#include "cli/options.h"

int usage(const std::string& reason)
{
    emit_text(stderr, reason.c_str());
    emit_text(stderr, usage_text().c_str());
    return gmtool_usage;
}

int failed()
{
    const char* message = take_pending_message();
    print_text(stderr, "%s\n", *message ? message : text_unexpected_failure);
    return gmtool_failed;
}

std::string formatted(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vformat_truncated(text, sizeof text, format, args);
    va_end(args);
    return text;
}

bool parse_number(const char* text, int base, uint64_t limit, uint64_t& value)
{
    if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    if (*text == '\0')
        return false;
    uint64_t number = 0;
    for (; *text; ++text) {
        unsigned char c = static_cast<unsigned char>(*text);
        // Letters count only in base 16: 'F' becomes 'f' - 'a' + 10 = 15, while in base 10 it
        // gives -1.
        int digit = std::isdigit(c) ? c - '0' : (base == 16 && std::isxdigit(c)) ? std::tolower(c) - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        number = number * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (number > limit)
            return false;
    }
    value = number;
    return true;
}

bool parse_hex(const char* text, uint32_t limit, uint32_t& value)
{
    uint64_t number = 0;
    // The limit is itself 32 bits wide, so the narrowing below loses nothing.
    if (!parse_number(text, 16, limit, number))
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

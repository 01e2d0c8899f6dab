#include "base/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/files.h"

char error_text[256] = {};
bool error_pending = false;

namespace {

// Cuts len back so that out[0, len) does not end inside a UTF-8 sequence.
size_t utf8_safe_length(const char* out, size_t len)
{
    // Steps back over continuation bytes (10xxxxxx) to reach the lead byte of the last character.
    size_t start = len;
    while (start > 0 && (static_cast<unsigned char>(out[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return len;
    unsigned char lead = static_cast<unsigned char>(out[start - 1]);
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The character is dropped when fewer bytes remain than its lead announces. "Mem" followed by
    // a lone C3 has len 4, needs 2 bytes and has 1, so 3 is returned.
    return (len - (start - 1) < need) ? start - 1 : len;
}

}  // namespace

size_t vformat_truncated(char* out, size_t capacity, const char* format, va_list args)
{
    if (capacity == 0)
        return 0;
    int wanted = std::vsnprintf(out, capacity, format, args);
    if (wanted < 0) {
        out[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the whole text would have, so a value of capacity or more means
    // it was cut.
    size_t len = static_cast<size_t>(wanted);
    if (len >= capacity) {
        len = utf8_safe_length(out, capacity - 1);
        out[len] = '\0';
    }
    return len;
}

size_t format_truncated(char* out, size_t capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    size_t len = vformat_truncated(out, capacity, format, args);
    va_end(args);
    return len;
}

namespace {

// The message as it was formatted, whatever its length: what the fronts show.
std::string whole_message;
bool whole_message_kept = false;

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// text made at most `limit` bytes by cutting out its middle: of the longest
// bracketed part (a path, as the texts write them) when cutting that is
// enough, otherwise of the whole text. The start and the end, where the
// texts say what went wrong, stay; no UTF-8 sequence is split.
std::string shortened_in_the_middle(const std::string& text, size_t limit)
{
    static const char mark[] = "...";
    const size_t mark_size = sizeof mark - 1;
    if (text.size() <= limit)
        return text;
    size_t excess = text.size() - limit + mark_size;
    size_t begin = 0, end = text.size();  // the part to cut from
    size_t longest = 0;
    for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
        size_t close = text.find(']', open + 1);
        if (close == std::string::npos)
            break;
        if (close - open - 1 > longest) {
            longest = close - open - 1;
            begin = open + 1;
            end = close;
        }
    }
    if (end - begin < excess + 8) {
        begin = 0;
        end = text.size();
    }
    size_t kept = (end - begin) - excess;
    size_t head = begin + kept / 2;
    size_t tail = head + excess;
    while (head > begin && continues_character(text[head]))
        --head;
    while (tail < end && continues_character(text[tail]))
        ++tail;
    return text.substr(0, head) + mark + text.substr(tail);
}

}  // namespace

int report_failure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    whole_message_kept = false;
    try {
        std::string text = format_whole(format, args);
        // error_text keeps its 255 bytes; the whole text is what the fronts take.
        std::string fitted = shortened_in_the_middle(text, sizeof error_text - 1);
        std::memcpy(error_text, fitted.c_str(), fitted.size() + 1);
        whole_message.swap(text);
        whole_message_kept = true;
    } catch (const std::bad_alloc&) {  // no room for a copy: error_text alone, cut at its end
        vformat_truncated(error_text, sizeof error_text, format, again);
    }
    va_end(again);
    va_end(args);
    error_pending = true;
    return 1;
}

const char* take_pending_message()
{
    if (!error_pending)
        return "";
    error_pending = false;
    return whole_message_kept ? whole_message.c_str() : error_text;
}

void clear_failure()
{
    error_text[0] = '\0';
    whole_message.clear();
    whole_message_kept = false;
    error_pending = false;
}

// ---- inputs and files ----

int report_file_failure(file_status status, const char* path)
{
    switch (status) {
    case file_ok:
        // Even this case raises error_pending and returns 1, with an empty message.
        return report_failure("%s", "");
    case file_not_regular:
        return report_failure(text_file_not_regular, path);
    case file_over_limit:
        return report_failure(text_file_too_large, path);
    case file_no_memory:
        return report_failure(text_no_memory);
    case file_path_too_long:
        return report_failure(text_path_too_long, path);
    case file_create_failed:
    case file_write_failed:
        return report_failure(text_graphic_write_failed, path);
    case file_open_failed:
    case file_read_failed:
        break;
    }
    return report_failure(text_graphic_unreadable, path);
}

namespace {

diagnostic_writer current_diagnostic_writer = nullptr;

}  // namespace

void set_diagnostic_writer(diagnostic_writer writer) { current_diagnostic_writer = writer; }

std::string format_whole(const char* format, va_list args)
{
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken beforehand.
    va_list again;
    va_copy(again, args);
    char line[1024];
    int wanted = std::vsnprintf(line, sizeof line, format, args);
    std::string text;
    if (wanted >= 0 && static_cast<size_t>(wanted) < sizeof line) {
        text.assign(line, static_cast<size_t>(wanted));
    } else if (wanted >= 0) {  // a long path: format again, whole
        // One extra byte holds the terminating zero that vsnprintf writes; the second resize drops
        // it again.
        text.resize(static_cast<size_t>(wanted) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(wanted));
    }
    va_end(again);
    return text;
}

std::string format_text(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = format_whole(format, args);
    va_end(args);
    return text;
}

void print_diagnostic(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = format_whole(format, args);
    va_end(args);
    if (current_diagnostic_writer)
        current_diagnostic_writer(text.c_str());
    else
        std::fputs(text.c_str(), stdout);
}

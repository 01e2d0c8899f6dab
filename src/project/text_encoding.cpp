/*
 * Decides whether a string is UTF-8 and converts it from Windows-1252 when it is not.
 * project_path_text checks the whole string before converting, so one malformed sequence makes
 * every byte count as Windows-1252.
 */
#include "project/text_encoding.h"

#include <cstdint>

namespace {

// What 80 to 9F stand for in Windows-1252; the rest of the upper half is Latin-1.
constexpr uint16_t upper_controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough here, since the largest code passed in is 0x2122 from the table. For
// example, 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

bool is_utf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](size_t at) { return static_cast<uint8_t>(text[at]); };
        uint8_t lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t more;
        uint32_t code, lowest;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, code = lead & 0x1Fu, lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, code = lead & 0x0Fu, lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, code = lead & 0x07u, lowest = 0x10000;
        } else {
            return false;  // a continuation byte, C0, C1 or F5 to FF
        }
        // i is below the size, so the subtraction cannot wrap, and the loop below never reads past
        // the end.
        if (text.size() - i <= more)
            return false;
        for (size_t k = 1; k <= more; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (byte(i + k) & 0x3Fu);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below its lowest of
        // 0x800, and ED A0 80 decodes to the surrogate 0xD800.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

std::string utf8_from_windows_1252(const std::string& text)
{
    std::string out;
    // An estimate, not a limit: byte 80 grows to three bytes.
    out.reserve(text.size() * 2);
    for (char c : text) {
        auto byte = static_cast<uint8_t>(c);
        if (byte >= 0x80 && byte < 0xA0)
            append_utf8(out, upper_controls[byte - 0x80]);
        else
            append_utf8(out, byte);
    }
    return out;
}

std::string project_path_text(const std::string& text)
{
    // Windows-1252 text whose bytes happen to form valid UTF-8, such as C3 A9, is kept unchanged.
    return is_utf8(text) ? text : utf8_from_windows_1252(text);
}

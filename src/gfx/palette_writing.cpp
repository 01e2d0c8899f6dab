// Palette files written for the editors: GIMP, Adobe ACT, JASC-PAL and raw
// SNES colours, with the SNES colours widened as the console's 5-bit steps.
#include <string>

#include "gfx/palette_sources.h"
#include "gfx/tiles.h"

namespace {

void append(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

std::string channels(const rgb_colour& c, const char* separator)
{
    return std::to_string(c.red) + separator + std::to_string(c.green) + separator + std::to_string(c.blue);
}

std::string padded(unsigned value)
{
    std::string text = std::to_string(value);
    return std::string(3 - text.size(), ' ') + text;
}

}  // namespace

std::vector<uint8_t> palette_file_bytes(const std::vector<uint16_t>& words, palette_file_format format,
                                        const std::string& name)
{
    std::vector<uint8_t> out;
    switch (format) {
    case palette_file_gimp: {
        // One line each, no line breaks of the name's own.
        std::string shown;
        for (char ch : name)
            shown += (ch == '\n' || ch == '\r') ? ' ' : ch;
        append(out, "GIMP Palette\nName: " + shown + "\nColumns: 16\n#\n");
        for (size_t i = 0; i < words.size(); ++i) {
            rgb_colour c = snes_colour(words[i]);
            append(out, padded(c.red) + " " + padded(c.green) + " " + padded(c.blue) + "\tIndex " + std::to_string(i) +
                            "\n");
        }
        break;
    }
    case palette_file_act: {
        // The plain 768-byte table where all 256 colours are used; else the
        // count after it, and no transparent colour.
        out.assign(768, 0);
        for (size_t i = 0; i < words.size() && i < 256; ++i) {
            rgb_colour c = snes_colour(words[i]);
            out[3 * i] = c.red;
            out[3 * i + 1] = c.green;
            out[3 * i + 2] = c.blue;
        }
        if (words.size() < 256) {
            out.push_back(static_cast<uint8_t>(words.size() >> 8));
            out.push_back(static_cast<uint8_t>(words.size()));
            out.push_back(0xFF);
            out.push_back(0xFF);
        }
        break;
    }
    case palette_file_jasc:
        append(out, "JASC-PAL\r\n0100\r\n" + std::to_string(words.size()) + "\r\n");
        for (uint16_t word : words)
            append(out, channels(snes_colour(word), " ") + "\r\n");
        break;
    case palette_file_snes:
        for (uint16_t word : words) {
            out.push_back(static_cast<uint8_t>(word));
            out.push_back(static_cast<uint8_t>((word >> 8) & 0x7F));
        }
        break;
    }
    return out;
}

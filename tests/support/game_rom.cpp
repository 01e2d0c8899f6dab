/*
 * Builds a game image whose packed streams and unpacked results are known beforehand, and the
 * project text that extraction should write for it. build_game_rom notes each graphic's record
 * address, pointer and sizes as it lays the streams down, and expected_project_text prints those
 * same notes, so the expected text follows the image without a decoder. with_attribute changes a
 * single value in a copy of such a text.
 */
#include "support/game_rom.h"

#include "patch/checksums.h"

#include <cstdio>
#include <stdexcept>

game_rom build_game_rom(size_t image_size)
{
    game_rom rom;
    rom.image = make_image(image_size);
    size_t at = 0x200000;
    for (int k = 0; k < 356; ++k) {
        game_graphic graphic;
        graphic.record = 0xC1E391 + 5 * static_cast<uint32_t>(k);
        bytes stream;
        if (k % 50 == 3) {
            // A literal, then a copy of 63 at distance 1: 64 bytes for a declared 10.
            uint8_t value = static_cast<uint8_t>(0x30 + k);
            // value has wrapped to eight bits for large k: 353 gives 0x30 + 353 = 401, kept as
            // 0x91.
            stream = {0x40, value, 0xFC, 0x01};
            graphic.declared = 10;
            graphic.unpacked.assign(64, value);
        } else {
            graphic.unpacked = graphic_bytes(k);
            graphic.declared = static_cast<uint16_t>(graphic.unpacked.size());
            stream = pack_literals(graphic.unpacked);
        }
        put_bytes(rom.image, at, stream);
        // Both bank ranges reach the same image offset: for 0x200000 an even k gets 0xE00000, and
        // an odd one would get 0x600000.
        graphic.pointer = static_cast<uint32_t>(at) + (k % 2 ? 0x400000u : 0xC00000u);
        graphic.packed_size = static_cast<uint32_t>(stream.size());
        put_record(rom.image, k, graphic.pointer, graphic.declared);
        at += stream.size();
        rom.graphics.push_back(graphic);
    }
    return rom;
}

bytes rom_file(const game_rom& rom, bool copier_header)
{
    return copier_header ? with_copier_header(rom.image) : rom.image;
}

std::string expected_project_text(const game_rom& rom, const std::string& rom_path, bool copier_header)
{
    digest_set digests;
    // Taken over the bare image, so a copier header changes only the rom_copier_header flag, not
    // the size or the digests.
    compute_digests(rom.image.data(), rom.image.size(), digests, false);
    const size_t dot = rom_path.find_last_of('.');
    char clean[256];
    std::snprintf(clean, sizeof clean,
                  "\" rom_size=\"%zx\" rom_copier_header=\"%d\" rom_crc32=\"%08x\" rom_sha1=\"%s\" "
                  "clean_rom=\"rom_original_%08x%s",
                  rom.image.size(), copier_header ? 1 : 0, digests.crc32, hex_text(digests.sha1).c_str(),
                  digests.crc32, dot == std::string::npos ? ".sfc" : rom_path.substr(dot).c_str());
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<game parser_version=\"1.0\" path=\"" +
                       rom_path +
                       "\" mapper=\"HIROM\" max_compressed_size=\"10CC8A\" compressed_data_position=\"180000" +
                       clean + "\">\r\n";
    for (const game_graphic& graphic : rom.graphics) {
        char line[96];
        std::snprintf(line, sizeof line, "\t<file pointer=\"%06x\" pos_data=\"%06x\" size_data=\"%x\"/>\r\n",
                      graphic.record, graphic.pointer, graphic.packed_size);
        text += line;
    }
    return text + "</game>\r\n\r\n";
}

std::string with_attribute(std::string xml, const std::string& name, const std::string& value)
{
    // The leading space keeps a name from matching the tail of a longer one, as size would in
    // rom_size.
    size_t at = xml.find(" " + name + "=\"");
    if (at == std::string::npos)
        throw std::invalid_argument("no attribute " + name);
    // The 3 skips the space, the equals sign and the opening quote.
    size_t start = at + name.size() + 3;
    size_t end = xml.find('"', start);
    return xml.replace(start, end - start, value);
}

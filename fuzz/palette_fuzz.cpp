// Palette files on arbitrary bytes: whatever a file holds, the reader never
// goes outside the buffer, and what it accepts is SNES colours (bit 15
// clear) that come back unchanged through every file it writes.
//
// Input: one byte choosing the raw reading (low two bits) and the name's
// extension (the next three), then the file.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "gfx/palette_sources.h"
#include "gfx/savestates.h"

namespace {

bool spells_a_signature(const std::vector<uint8_t>& file)
{
    if (starts_as_savestate(file.data(), file.size()))
        return true;
    for (const char* magic : {"RIFF", "JASC-PAL", "GIMP Palette", "TPL"})
        if (file.size() >= std::strlen(magic) && std::memcmp(file.data(), magic, std::strlen(magic)) == 0)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    if (n < 1)
        return 0;
    static const char* const names[8] = {"p.pal", "p.act", "p.gpl", "p.cgr", "p.bin", "p.tpl", "p.json", "p"};
    palette_raw_reading reading = static_cast<palette_raw_reading>(data[0] & 3);
    const char* name = names[(data[0] >> 2) & 7];
    // The file in a buffer of its exact size, so that any read past it is caught.
    std::vector<uint8_t> file(data + 1, data + n);
    palette_colours colours;
    palette_fault fault;
    if (read_palette_source(file.data(), file.size(), name, reading, colours, fault) != palette_source_ok) {
        FUZZ_CHECK(!palette_fault_text(fault, name).empty());
        return 0;
    }
    FUZZ_CHECK(!colours.words.empty());
    for (uint16_t word : colours.words)
        FUZZ_CHECK((word & 0x8000) == 0);
    palette_warning_texts(colours, name);
    if (colours.words.size() > 256)
        return 0;  // raw SNES colours, of which a row is taken
    static const struct {
        palette_file_format format;
        const char* name;
    } outputs[] = {{palette_file_gimp, "o.gpl"}, {palette_file_act, "o.act"}, {palette_file_jasc, "o.pal"},
                   {palette_file_snes, "o.cgr"}};
    for (const auto& output : outputs) {
        std::vector<uint8_t> written = palette_file_bytes(colours.words, output.format, "o");
        // Raw colours whose bytes spell a signature ("#!snes9x:", "BST1",
        // "TPL", "RIFF"...) are read as that format, by design.
        if (output.format == palette_file_snes && spells_a_signature(written))
            continue;
        palette_colours back;
        FUZZ_CHECK(read_palette_source(written.data(), written.size(), output.name, raw_by_content, back, fault) ==
                   palette_source_ok);
        FUZZ_CHECK(back.words == colours.words);
        FUZZ_CHECK(back.rounded == 0);
    }
    return 0;
}

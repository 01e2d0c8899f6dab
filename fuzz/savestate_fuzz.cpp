// Savestates on arbitrary bytes: gzip, RZIP and RASTATE around Snes9x,
// bsnes, Mesen2 and ZSNES states. Whatever a state holds (lengths past its
// end, streams that inflate without end, wrappers in wrappers), the reader
// stays inside its buffers and its bound, and what it accepts is a whole
// CGRAM with bit 15 clear, the same through the palette reader.
#include <vector>

#include "fuzz_support.h"
#include "gfx/palette_sources.h"
#include "gfx/savestates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    std::vector<uint8_t> file(data, data + n);
    palette_colours colours;
    palette_fault fault;
    if (read_savestate(file.data(), file.size(), colours, fault) != palette_source_ok) {
        FUZZ_CHECK(!palette_fault_text(fault, "estado").empty());
        return 0;
    }
    FUZZ_CHECK(colours.words.size() == 256);
    for (uint16_t word : colours.words)
        FUZZ_CHECK((word & 0x8000) == 0);
    FUZZ_CHECK(!palette_source_name(colours).empty());
    if (starts_as_savestate(file.data(), file.size())) {
        palette_colours again;
        FUZZ_CHECK(read_palette_source(file.data(), file.size(), "estado", raw_by_content, again, fault) ==
                   palette_source_ok);
        FUZZ_CHECK(again.words == colours.words);
    }
    return 0;
}

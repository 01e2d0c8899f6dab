// xdelta3's LZMA sections through liblzma, the library xdelta3 itself uses.
#include "patch/vcdiff_sections.h"

#include <lzma.h>

#include <new>

#include "patch/vcdiff.h"

namespace {

// xdelta3's presets need a few MiB; far more means a hostile stream.
constexpr uint64_t lzma_memory_limit = 128u << 20;

struct lzma_decoder {
    lzma_stream stream = LZMA_STREAM_INIT;
    ~lzma_decoder() { lzma_end(&stream); }
};

}  // namespace

section_status decompress_lzma_section(const uint8_t* section, size_t size, uint64_t most_size,
                                       std::vector<uint8_t>& out)
{
    size_t position = 0;
    uint64_t declared = 0;
    if (!read_vcdiff_number(section, size, position, declared) || declared > most_size)
        return section_status::bad;
    try {
        out.resize(static_cast<size_t>(declared));
    } catch (const std::bad_alloc&) {
        return section_status::no_memory;
    }
    lzma_decoder decoder;
    lzma_ret started = lzma_stream_decoder(&decoder.stream, lzma_memory_limit, 0);
    if (started == LZMA_MEM_ERROR)
        return section_status::no_memory;
    if (started != LZMA_OK)
        return section_status::bad;
    decoder.stream.next_in = section + position;
    decoder.stream.avail_in = size - position;
    decoder.stream.next_out = out.data();
    decoder.stream.avail_out = out.size();
    // All of the input, with room for exactly the size declared.
    lzma_ret ret = lzma_code(&decoder.stream, LZMA_RUN);
    if (ret == LZMA_MEM_ERROR)
        return section_status::no_memory;
    if ((ret != LZMA_OK && ret != LZMA_STREAM_END) || decoder.stream.avail_out != 0)
        return section_status::bad;
    // What is left may only end the stream: one byte more of output (from
    // the input left or from what the decoder holds) means a section larger
    // than it says.
    for (;;) {
        uint8_t spare = 0;
        size_t before = decoder.stream.avail_in;
        decoder.stream.next_out = &spare;
        decoder.stream.avail_out = 1;
        if (ret == LZMA_OK)
            ret = lzma_code(&decoder.stream, LZMA_RUN);
        if (decoder.stream.avail_out == 0 || (ret != LZMA_OK && ret != LZMA_STREAM_END && ret != LZMA_BUF_ERROR))
            return section_status::bad;
        if (ret != LZMA_OK || decoder.stream.avail_in == 0 || decoder.stream.avail_in == before)
            break;
    }
    if (decoder.stream.avail_in != 0)
        return section_status::bad;
    return section_status::done;
}

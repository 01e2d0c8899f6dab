// xdelta3's LZMA sections through liblzma, the library xdelta3 itself uses.
#include "patch/vcdiff_sections.h"

#include <lzma.h>

#include <new>

#include "patch/vcdiff.h"

namespace {

// xdelta3's presets need a few MiB; far more means a hostile stream.
constexpr uint64_t lzma_memory_limit = 128u << 20;
// The first room for a section's bytes, doubled as they come.
constexpr uint64_t first_room = 64u << 10;

}  // namespace

struct lzma_section_streams {
    lzma_stream stream[3] = {LZMA_STREAM_INIT, LZMA_STREAM_INIT, LZMA_STREAM_INIT};
    bool started[3] = {false, false, false};
    bool broken[3] = {false, false, false};
};

lzma_sections::lzma_sections() : streams_(nullptr) {}

lzma_sections::~lzma_sections()
{
    if (!streams_)
        return;
    for (size_t kind = 0; kind < 3; ++kind)
        if (streams_->started[kind])
            lzma_end(&streams_->stream[kind]);
    delete streams_;
}

section_status lzma_sections::decompress(size_t kind, const uint8_t* section, size_t size, uint64_t most_size,
                                         std::vector<uint8_t>& out)
{
    size_t position = 0;
    uint64_t declared = 0;
    if (kind >= 3 || !read_vcdiff_number(section, size, position, declared) || declared > most_size)
        return section_status::bad;
    try {
        if (!streams_)
            streams_ = new lzma_section_streams;
        // Room grows with what the stream gives, so a section that claims
        // far more than it holds takes no more memory than it fills.
        out.resize(static_cast<size_t>(declared < first_room ? declared : first_room));
    } catch (const std::bad_alloc&) {
        return section_status::no_memory;
    }
    lzma_stream& stream = streams_->stream[kind];
    if (streams_->broken[kind])
        return section_status::bad;
    if (!streams_->started[kind]) {
        lzma_ret started = lzma_stream_decoder(&stream, lzma_memory_limit, 0);
        if (started == LZMA_MEM_ERROR)
            return section_status::no_memory;
        if (started != LZMA_OK)
            return section_status::bad;
        streams_->started[kind] = true;
    }
    auto bad = [&]() {
        streams_->broken[kind] = true;
        return section_status::bad;
    };
    stream.next_in = section + position;
    stream.avail_in = size - position;
    size_t filled = 0;
    lzma_ret ret = LZMA_OK;
    while (filled < declared && ret == LZMA_OK) {
        if (filled == out.size()) {
            size_t grown = out.size() * 2;
            try {
                out.resize(static_cast<size_t>(grown < declared ? grown : declared));
            } catch (const std::bad_alloc&) {
                return section_status::no_memory;
            }
        }
        stream.next_out = out.data() + filled;
        stream.avail_out = out.size() - filled;
        size_t before_in = stream.avail_in;
        ret = lzma_code(&stream, LZMA_RUN);
        size_t produced = out.size() - filled - stream.avail_out;
        filled += produced;
        if (produced == 0 && stream.avail_in == before_in)
            break;  // it needs input that the section does not have
    }
    if (ret == LZMA_MEM_ERROR)
        return section_status::no_memory;
    if ((ret != LZMA_OK && ret != LZMA_STREAM_END) || filled != declared)
        return bad();
    // What is left may only end the stream: one byte more of output (from
    // the input left or from what the decoder holds) means a section larger
    // than it says.
    while (ret == LZMA_OK) {
        uint8_t spare = 0;
        size_t before = stream.avail_in;
        stream.next_out = &spare;
        stream.avail_out = 1;
        ret = lzma_code(&stream, LZMA_RUN);
        if (stream.avail_out == 0 || (ret != LZMA_OK && ret != LZMA_STREAM_END && ret != LZMA_BUF_ERROR))
            return bad();
        if (ret != LZMA_OK || stream.avail_in == 0 || stream.avail_in == before)
            break;
    }
    if (stream.avail_in != 0)
        return bad();
    return section_status::done;
}

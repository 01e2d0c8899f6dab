// The secondary decompression of VCDIFF windows' sections (inside src/patch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class section_status : uint8_t { done, bad, no_memory };

struct lzma_section_streams;

// xdelta3's LZMA sections. xdelta3 keeps one LZMA stream (.xz) for each kind
// of section (data, instructions, addresses) from the first window to the
// last: each compressed section holds its decompressed size (an RFC 3284
// integer) and the stream's next bytes, flushed at the section's end. So the
// decoders live as long as one patch's decoding.
struct lzma_sections {
    lzma_sections();
    ~lzma_sections();
    lzma_sections(const lzma_sections&) = delete;
    lzma_sections& operator=(const lzma_sections&) = delete;

    // The section of kind (0 data, 1 instructions, 2 addresses). Its size may
    // be at most most_size; out gets exactly that many bytes from all of the
    // section's bytes, or the section is bad (and so is every later one).
    section_status decompress(size_t kind, const uint8_t* section, size_t size, uint64_t most_size,
                              std::vector<uint8_t>& out);

private:
    lzma_section_streams* streams_;
};

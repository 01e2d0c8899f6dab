// VCDIFF applying on arbitrary bytes.
//
// Input: one mode byte, then the rest (R).
//   mode % 3 == 0: R follows the magic and version: header and windows as
//                  they come.
//   mode % 3 == 1: one window over the whole fixed source whose numbers are
//                  made right around R: the target's size 32 times R[0], the
//                  data section R[1] bytes of R, the instructions R[2] bytes,
//                  the addresses the rest; so every instruction is reached.
//   mode % 3 == 2: the same with the data and instruction sections LZMA
//                  compressed: an .xz stream's header and block header as
//                  xdelta3 writes them, then the rest of R as its chunks.
// Applying may refuse, never read or write outside its buffers, and stays
// within the result's limit.
#include <cstdlib>
#include <vector>

#include "patch/patch.h"
#include "patch/vcdiff.h"

namespace {

std::vector<uint8_t> fixed_source()
{
    std::vector<uint8_t> source(2048);
    uint32_t x = 3284;
    for (size_t i = 0; i < source.size(); ++i) {
        x = x * 1103515245u + 12345u;
        source[i] = static_cast<uint8_t>(x >> 24);
    }
    return source;
}

const std::vector<uint8_t> source = fixed_source();

// The start of every LZMA stream xdelta3 writes (stream header, no check;
// block header of one LZMA2 filter).
const uint8_t xz_start[] = {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00, 0x00, 0x00, 0xFF, 0x12, 0xD9, 0x41,
                            0x02, 0x00, 0x21, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x8F, 0x98, 0x41, 0x9C};

constexpr uint64_t result_limit = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    if (n == 0)
        return 0;
    const uint8_t* rest = data + 1;
    size_t size = n - 1;
    std::vector<uint8_t> patch(vcdiff_magic, vcdiff_magic + 3);
    patch.push_back(0);
    int mode = data[0] % 3;
    if (mode == 0) {
        patch.insert(patch.end(), rest, rest + size);
    } else if (size >= 3) {
        bool compressed = mode == 2;
        patch.push_back(compressed ? 0x01 : 0x00);
        if (compressed)
            patch.push_back(vcdiff_compressor_lzma);
        uint64_t target_size = rest[0] * 32u;
        size_t left = size - 3;
        size_t data_size = rest[1] < left ? rest[1] : left;
        size_t instructions_size = rest[2] < left - data_size ? rest[2] : left - data_size;
        std::vector<uint8_t> sections[3] = {
            std::vector<uint8_t>(rest + 3, rest + 3 + data_size),
            std::vector<uint8_t>(rest + 3 + data_size, rest + 3 + data_size + instructions_size),
            std::vector<uint8_t>(rest + 3 + data_size + instructions_size, rest + size),
        };
        if (compressed) {
            // The declared sizes from the sections' own first bytes, the stream's bytes after.
            for (int s = 0; s < 2; ++s) {
                std::vector<uint8_t> section;
                append_vcdiff_number(section, sections[s].empty() ? 0 : sections[s][0] * 4u);
                section.insert(section.end(), xz_start, xz_start + sizeof xz_start);
                if (!sections[s].empty())
                    section.insert(section.end(), sections[s].begin() + 1, sections[s].end());
                sections[s] = section;
            }
        }
        std::vector<uint8_t> delta;
        append_vcdiff_number(delta, target_size);
        delta.push_back(compressed ? 0x03 : 0x00);
        for (const std::vector<uint8_t>& s : sections)
            append_vcdiff_number(delta, s.size());
        for (const std::vector<uint8_t>& s : sections)
            delta.insert(delta.end(), s.begin(), s.end());
        patch.push_back(0x01);  // VCD_SOURCE
        append_vcdiff_number(patch, source.size());
        append_vcdiff_number(patch, 0);
        append_vcdiff_number(patch, delta.size());
        patch.insert(patch.end(), delta.begin(), delta.end());
    } else {
        return 0;
    }
    std::vector<uint8_t> result;
    vcdiff_details details;
    vcdiff_status status =
        apply_vcdiff_patch(patch.data(), patch.size(), source.data(), source.size(), result_limit, result, details);
    if (status == vcdiff_status::applied ? result.size() > result_limit : !result.empty())
        std::abort();
    uint64_t described_size = 0;
    vcdiff_details described;
    // What the windows' numbers say agrees with what applying them made.
    if (describe_vcdiff_patch(patch.data(), patch.size(), described, described_size) == vcdiff_status::applied &&
        status == vcdiff_status::applied && described_size != result.size())
        std::abort();
    return 0;
}

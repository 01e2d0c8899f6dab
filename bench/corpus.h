// Deterministic inputs for the codec benchmarks: a set of graphics shaped like
// a whole project (sprite and font tiles, background tiles, tilemaps, sparse
// and noisy graphics) and one input per class of data that stresses a search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using byte_string = std::vector<uint8_t>;

struct corpus_graphic {
    std::string kind;
    byte_string bytes;
};

// About 1.7 MB over 356 graphics; the same bytes on every run and machine.
std::vector<corpus_graphic> make_project_corpus();

struct stress_input {
    std::string name;
    byte_string bytes;
};

// Random bytes, one value, two-symbol noise, 4bpp tiles with zero runs, a
// period longer than 63, matches just short of 63, sources exactly 1023 and
// 1024 bytes back; each of `size` bytes.
std::vector<stress_input> make_stress_inputs(size_t size);

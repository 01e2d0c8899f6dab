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

// Seeded inputs of the kinds that stress a search, for the codec tests: any
// size, any seed, and pieces of every kind mixed.
enum input_kind {
    kind_random,
    kind_one_value,
    kind_two_symbols,
    kind_tiles,        // 4bpp tile rows with many zero runs
    kind_long_period,  // a block of 64..300 bytes over and over
    kind_short_of_63,  // matches of 60..62 bytes again and again
    kind_far_sources,  // blocks repeated exactly 1023 and 1024 bytes later
    kind_mixed,        // pieces of all of the above
    kind_count,
};
const char* kind_name(int kind);
struct test_random;
// Appends n bytes of the kind to out.
void append_kind(byte_string& out, int kind, size_t n, test_random& rng);
// n bytes of the kind from the seed.
byte_string make_input(int kind, size_t n, uint64_t seed);

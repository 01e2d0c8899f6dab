// The game's packed-graphics format: groups of one flag byte (MSB first, 1 =
// back-reference) and up to eight items; a literal is one byte, a back-reference
// two bytes big-endian: length in bits 15..10, distance in bits 9..0.
// No header, no length, no end marker: the unpacked size comes from outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int lz_window = 1023;      // largest distance
constexpr int lz_min_match = 2;      // shortest back-reference the encoders write
constexpr int lz_max_match = 63;     // longest back-reference
constexpr int lz_room = 62;          // a last copy may pass the declared size by this much

// ---- decoder ----

enum lz_decode_status {
    lz_decoded = 0,           // the declared size was reached
    lz_bad_distance = 1,      // a back-reference with distance 0 or reaching before the output
    lz_stream_truncated = 2,  // the stream ran past the bytes available (the end of the image)
    lz_size_too_large = 3,    // declared size above lz_max_declared_size: nothing decoded
};

// Largest declared size the decoder takes (produced must fit a signed 32-bit count).
constexpr uint32_t lz_max_declared_size = 0x7FFFFFFFu - lz_room;

struct lz_unpacked {
    std::vector<uint8_t> bytes;  // every produced byte (declared size .. declared size + 62 when decoded)
    int32_t produced = 0;        // == bytes.size()
    int32_t consumed = 0;        // stream bytes read, flag bytes included
    lz_decode_status status = lz_decoded;
};

// Unpacks one stream of `available` bytes at `stream` until at least
// declared_size bytes are produced (the first item is always decoded).
// Returns 0 when decoded; 1 when the stream is damaged, with out.status saying
// how and out holding what was produced and consumed up to the fault:
// a bad back-reference counts its two bytes in consumed and adds nothing; a
// truncated stream counts every available byte (consumed == available).
// A back-reference of length 0 copies nothing, so any distance is fine there.
// Never reads outside [stream, stream + available) nor before the output.
// out.bytes is sized once (declared size + 62, less when the stream cannot
// produce that much), so a reused lz_unpacked does not allocate again.
int lz_decode(const uint8_t* stream, size_t available, uint32_t declared_size, lz_unpacked& out);

// ---- encoders ----

enum lz_method : int {
    lz_fast = 0,       // greedy, the same bytes as lz_reference, indexed search
    lz_reference = 1,  // greedy, exhaustive farthest-first scan over the window
    lz_optimal = 2,    // smallest stream the format allows (not the game tools' bytes)
};

// One encoder serves many inputs; its buffers are reused and grow with the input.
struct lz_encoder {
    lz_method method = lz_fast;
    // lz_fast's vector width: -1 for the widest the processor runs (or the one
    // GMTOOL_SIMD names); 0 plain, 1 SSE2, 2 AVX2, 3 AVX-512BW force one (a
    // width the processor lacks falls back to the next narrower one). Every
    // width gives the same bytes.
    int fast_path = -1;
    std::vector<uint8_t> output;  // the packed stream is output[0, packed_size)
    int32_t packed_size = 0;      // 0 until something was packed
    // Working memory of the searches, kept between runs so that packing many
    // graphics does not allocate per graphic once the largest one was seen.
    std::vector<uint8_t> padded_input;       // lz_fast: the input with zeros behind it for whole-vector loads
    std::vector<int32_t> pair_chains;        // lz_fast: pair heads, then a link per position; valid from input to input
    std::vector<uint8_t> run_lengths;        // lz_optimal: run length of one byte from each position
    std::vector<int32_t> chain_links;        // lz_optimal: the next earlier position on each chain
    std::vector<int32_t> chain_heads;        // lz_optimal: the latest position of each bucket
    std::vector<int32_t> position_choices;   // lz_optimal: longest match and cheaper item per position
};

// Largest input the encoders take (positions are signed 32-bit counts).
constexpr size_t lz_max_input = size_t(1) << 30;

// Packs n input bytes with enc.method into enc.output. Returns 0, or 1 for an
// empty input (nothing packed, packed_size 0): the format has no empty stream;
// also 1 for n > lz_max_input or a method value outside lz_method.
// enc.output grows to at least lz_worst_packed_size(n) and is never written past.
// Decoding the result with declared size n gives exactly the n input bytes and
// consumes exactly packed_size bytes. Never reads outside input[0, n).
int lz_compress(lz_encoder& enc, const uint8_t* input, size_t n);

// Largest packed size any encoder here can give for n input bytes (all literals).
constexpr size_t lz_worst_packed_size(size_t n) { return n + (n + 7) / 8; }

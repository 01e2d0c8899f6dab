// The encoders' round trip on arbitrary data: every method's stream decodes to
// the input and is consumed whole; fast gives the reference's bytes at every
// vector width the processor runs; optimal is never longer than the greedy stream.
#include <cstring>
#include <vector>

#include "codec/lz.h"
#include "codec/lz_greedy_paths.h"
#include "fuzz_support.h"

namespace {

// The exhaustive reference search is slow on long inputs; beyond this length
// only the fast and optimal encoders run.
constexpr size_t reference_limit = 4096;

void check_round_trip(const lz_encoder& enc, const uint8_t* data, size_t n)
{
    FUZZ_CHECK(enc.packed_size > 0);
    FUZZ_CHECK(static_cast<size_t>(enc.packed_size) <= lz_worst_packed_size(n));
    FUZZ_CHECK(enc.output.size() >= static_cast<size_t>(enc.packed_size));
    // Decoded from a buffer of exactly the packed size: any over-read is caught.
    std::vector<uint8_t> stream(enc.output.begin(), enc.output.begin() + enc.packed_size);
    lz_unpacked out;
    FUZZ_CHECK(lz_decode(stream.data(), stream.size(), static_cast<uint32_t>(n), out) == 0);
    FUZZ_CHECK(out.consumed == enc.packed_size);
    FUZZ_CHECK(out.bytes.size() == n);
    FUZZ_CHECK(std::memcmp(out.bytes.data(), data, n) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    lz_encoder fast;
    fast.method = lz_fast;
    if (n == 0) {
        FUZZ_CHECK(lz_compress(fast, data, 0) == 1 && fast.packed_size == 0);
        return 0;
    }
    // The input in a buffer of its exact size (libFuzzer's own is, too).
    FUZZ_CHECK(lz_compress(fast, data, n) == 0);
    check_round_trip(fast, data, n);

    lz_encoder optimal;
    optimal.method = lz_optimal;
    FUZZ_CHECK(lz_compress(optimal, data, n) == 0);
    check_round_trip(optimal, data, n);
    FUZZ_CHECK(optimal.packed_size <= fast.packed_size);

    // Every other width the processor runs gives the same bytes as the widest.
    for (int k = 0; k < lz_detail::greedy_path_count; ++k) {
        if (!lz_detail::greedy_path_supported(static_cast<lz_detail::greedy_path>(k)))
            continue;
        lz_encoder forced;
        forced.fast_path = k;
        FUZZ_CHECK(lz_compress(forced, data, n) == 0);
        FUZZ_CHECK(forced.packed_size == fast.packed_size);
        FUZZ_CHECK(std::memcmp(forced.output.data(), fast.output.data(), static_cast<size_t>(fast.packed_size)) == 0);
    }

    if (n <= reference_limit) {
        lz_encoder reference;
        reference.method = lz_reference;
        FUZZ_CHECK(lz_compress(reference, data, n) == 0);
        check_round_trip(reference, data, n);
        FUZZ_CHECK(reference.packed_size == fast.packed_size);
        FUZZ_CHECK(std::memcmp(reference.output.data(), fast.output.data(), static_cast<size_t>(fast.packed_size)) == 0);
    }

    // An encoder reused on a shorter input after a longer one gives the same bytes.
    if (n > 1) {
        lz_encoder fresh;
        fresh.method = lz_fast;
        FUZZ_CHECK(lz_compress(fresh, data, n / 2) == 0);
        FUZZ_CHECK(lz_compress(fast, data, n / 2) == 0);
        FUZZ_CHECK(fresh.packed_size == fast.packed_size);
        FUZZ_CHECK(std::memcmp(fresh.output.data(), fast.output.data(), static_cast<size_t>(fast.packed_size)) == 0);
    }
    return 0;
}

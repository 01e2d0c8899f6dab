/*
 * Empty or oversized input is refused before the encoder's method picks a packer; a refusal or an
 * unlisted method returns 1 with packed_size left at 0.
 */
#include "codec/lz.h"
#include "codec/lz_encoders.h"

int lz_compress(lz_encoder& enc, const uint8_t* input, size_t n)
{
    enc.packed_size = 0;
    if (n == 0 || n > lz_max_input)
        return 1;
    int32_t count = static_cast<int32_t>(n);
    switch (enc.method) {
    case lz_fast:
        return lz_detail::compress_fast(enc, input, count);
    case lz_reference:
        return lz_detail::compress_reference(enc, input, count);
    case lz_optimal:
        return lz_detail::compress_optimal(enc, input, count);
    }
    return 1;
}

// The encoders behind lz_compress, and the output buffer they share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/lz.h"
#include "codec/lz_stream_writer.h"

namespace lz_detail {

// Makes room for the largest stream of n bytes; the buffer only grows.
inline uint8_t* output_for(lz_encoder& enc, size_t n)
{
    size_t need = lz_worst_packed_size(n);
    if (enc.output.size() < need)
        enc.output.resize(need);
    return enc.output.data();
}

int compress_reference(lz_encoder& enc, const uint8_t* in, int32_t n);
int compress_fast(lz_encoder& enc, const uint8_t* in, int32_t n);
int compress_optimal(lz_encoder& enc, const uint8_t* in, int32_t n);

}  // namespace lz_detail

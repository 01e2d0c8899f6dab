// The default greedy packer: the same choices as the exhaustive scan, found
// through the searches of lz_match_finder.h.
#include "codec/lz.h"
#include "codec/lz_match_finder.h"
#include "codec/lz_stream_writer.h"

namespace lz_detail {

int compress_fast(lz_encoder& enc, const uint8_t* in, int32_t n)
{
    stream_writer w(output_for(enc, static_cast<size_t>(n)));
    match_finder finder;
    finder.start(enc, in, n);
    w.literal(in[0]);
    int32_t p = 1;
    bool repeating = false;  // the last item was a copy of 63
    while (p < n) {
        lz_match m;
        if (repeating) {
            m = finder.scan(p);
        } else {
            finder.insert_until(p);
            m = finder.find(p);
        }
        repeating = m.length == lz_max_match;
        p = w.choice(in, p, m.length, m.distance);
    }
    enc.packed_size = w.finish();
    return 0;
}

}  // namespace lz_detail

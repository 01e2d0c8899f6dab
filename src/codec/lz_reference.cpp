// The straightforward greedy packer: every earlier position of the window is
// tried, farthest first. The other greedy search is tested against this one.
#include "codec/lz.h"
#include "codec/lz_encoders.h"

namespace lz_detail {

int compress_reference(lz_encoder& enc, const uint8_t* in, int32_t n)
{
    stream_writer w(output_for(enc, static_cast<size_t>(n)));
    w.literal(in[0]);  // the first item, without any search
    int32_t p = 1;
    while (p < n) {
        int32_t limit = n - p < lz_max_match ? n - p : lz_max_match;
        int32_t lo = p > lz_window ? p - lz_window : 0;
        int best = 0;
        int32_t best_q = 0;
        for (int32_t q = lo; q < p; ++q) {
            if (in[q] != in[p])
                continue;
            int len = 1;
            while (len < limit && in[q + len] == in[p + len])
                ++len;
            if (len >= lz_min_match && len > best) {
                best = len;
                best_q = q;
                if (best == lz_max_match)
                    break;
            }
        }
        p = w.choice(in, p, best, p - best_q);
    }
    enc.packed_size = w.finish();
    return 0;
}

}  // namespace lz_detail

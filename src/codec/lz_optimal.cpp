// The smallest stream the format allows. A literal costs 1 byte, a
// back-reference 2 whatever its length or distance, and each group of up to
// eight items 1 flag byte, so the cost of the rest of the input depends only on
// the position and on the number of items already in the current group. The
// cheapest cost from a position never grows when the position moves on (a
// parse from i turns into one from i + 1 that is no dearer and has as many
// items), so of all back-references at a position the longest one is the only
// one worth weighing against a literal.
#include <algorithm>

#include "codec/lz.h"
#include "codec/lz_optimal_matches.h"
#include "codec/lz_encoders.h"

namespace lz_detail {

namespace {

// position_choices[i] packs what is known of position i: the longest usable match's
// distance (bits 0..9) and length (bits 10..15, 0 for none), and for each of
// the eight group states whether the back-reference is the cheaper item (bits 16..23).
constexpr int length_shift = 10;
constexpr int choice_shift = 16;

// info[p] for every position p >= 1: its longest match. Behind a match of 63
// that goes on further, the next positions have one of 63 too, from the same
// distance.
void find_longest_matches(lz_encoder& enc, const uint8_t* in, int32_t n, int32_t* info)
{
    longest_finder finder;
    finder.start(enc, in, n);
    int32_t carry_last = 0;
    int32_t carry_distance = 0;
    for (int32_t p = 1; p < n; ++p) {
        int32_t limit = std::min<int32_t>(lz_max_match, n - p);
        int32_t length;
        int32_t distance;
        if (p <= carry_last) {
            length = limit >= lz_min_match ? limit : 0;
            distance = carry_distance;
        } else {
            finder.insert_until(p);
            lz_match m = finder.find(p);
            length = m.length;
            distance = m.distance;
            if (length == lz_max_match) {
                int32_t q = p - distance;
                int32_t reach = lz_max_match + common_length(in + q + lz_max_match, in + p + lz_max_match,
                                                             std::min<int32_t>(n - p - lz_max_match, 4096));
                carry_last = p + reach == n ? n - 1 : p + reach - lz_max_match;
                carry_distance = distance;
            }
        }
        info[p] = distance | length << length_shift;
    }
}

// Adds to info[i] the cheaper item at i for each group state, from the end
// back. cost[i & 63][c]: fewest bytes for input[i, n) with c items already in
// the group (no item reaches more than 63 ahead).
void choose_items(int32_t n, int32_t* info)
{
    int32_t cost[64][8];
    std::fill(&cost[0][0], &cost[0][0] + 64 * 8, 0);
    for (int32_t i = n - 1; i >= 1; --i) {
        int32_t length = (info[i] >> length_shift) & 63;
        const int32_t* after_literal = cost[(i + 1) & 63];
        const int32_t* after_reference = cost[(i + length) & 63];
        int32_t* row = cost[i & 63];
        int32_t choice = 0;
        for (int c = 0; c < 8; ++c) {
            int nc = (c + 1) & 7;
            int32_t open = c == 0 ? 1 : 0;
            int32_t literal = 1 + after_literal[nc];
            if (length != 0 && 2 + after_reference[nc] < literal) {
                choice |= 1 << c;
                row[c] = open + 2 + after_reference[nc];
            } else {
                row[c] = open + literal;
            }
        }
        info[i] |= choice << choice_shift;
    }
}

// Follows the choices from the start, the first byte always a literal.
void write_choices(stream_writer& w, const uint8_t* in, int32_t n, const int32_t* info)
{
    w.literal(in[0]);
    int c = 1;
    for (int32_t i = 1; i < n;) {
        if ((info[i] >> (choice_shift + c)) & 1) {
            int32_t length = (info[i] >> length_shift) & 63;
            w.reference(length, info[i] & 1023);
            i += length;
        } else {
            w.literal(in[i]);
            ++i;
        }
        c = (c + 1) & 7;
    }
}

}  // namespace

int compress_optimal(lz_encoder& enc, const uint8_t* in, int32_t n)
{
    stream_writer w(output_for(enc, static_cast<size_t>(n)));
    if (enc.position_choices.size() < static_cast<size_t>(n))
        enc.position_choices.resize(static_cast<size_t>(n));
    int32_t* info = enc.position_choices.data();
    find_longest_matches(enc, in, n, info);
    choose_items(n, info);
    write_choices(w, in, n, info);
    enc.packed_size = w.finish();
    return 0;
}

}  // namespace lz_detail

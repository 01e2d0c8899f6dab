#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/lz.h"

namespace {

// Bytes behind the largest possible result, so that a copy may move a whole
// 64-byte block whatever its length.
constexpr size_t copy_slack = 64;

// Stream bytes from a flag byte that a group decoded without tests of the
// stream's end may read: the flag, sixteen item bytes at most, and the
// 8-byte move of literals that may start just behind them.
constexpr size_t group_reach = 1 + 16 + 8;

// A group as runs of literals between its copies: run[j] literals come
// before copy j, run[copies] after the last one. Literals are contiguous in
// the stream and in the output, so a run moves at once; and a loop over the
// copies alone leaves the literal/copy pattern of the flag byte, which no
// branch can predict, out of the branches.
struct group_shape {
    uint8_t copies = 0;
    uint8_t run[9] = {};
    uint16_t most = 0;  // the most output the group can make
};

struct group_shape_table {
    group_shape of[256];
    constexpr group_shape_table() : of()
    {
        for (unsigned flag = 0; flag < 256; ++flag) {
            group_shape& g = of[flag];
            for (unsigned bit = 0x80; bit != 0; bit >>= 1) {
                if (flag & bit)
                    ++g.copies;
                else
                    ++g.run[g.copies];
            }
            g.most = static_cast<uint16_t>(8 - g.copies + g.copies * lz_max_match);
        }
    }
};
constexpr group_shape_table group_shapes;

inline void move8(uint8_t* dst, const uint8_t* src)
{
    uint64_t word;
    std::memcpy(&word, src, 8);
    std::memcpy(dst, &word, 8);
}

// Moves 64 bytes, all loads before any store: a copy whose length is at
// most its distance needs only bytes before the target, so this is exact
// for every such copy, and its extra bytes land where later items write.
inline void move64(uint8_t* dst, const uint8_t* src)
{
#if defined(__SSE2__)
    // Through named registers: GCC keeps a memcpy'd block on the stack as well.
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48), d);
#else
    uint8_t block[64];
    std::memcpy(block, src, 64);
    std::memcpy(dst, block, 64);
#endif
}

// Copies len (> 0) bytes from dist bytes back as the format does, byte after
// byte in effect: an overlapping copy repeats the last dist bytes. Below 16,
// loads the repeating bytes once and stores them at steps of whole periods,
// so that no load waits for a store just made. May write 15 bytes past
// dst + len.
inline void copy_back(uint8_t* dst, unsigned dist, unsigned len)
{
    const uint8_t* src = dst - dist;
    if (dist >= 16) {
        // Each block's source lies at least 16 bytes back, so it is already final.
        for (unsigned i = 0; i < len; i += 16) {
            uint8_t block[16];
            std::memcpy(block, src + i, 16);
            std::memcpy(dst + i, block, 16);
        }
    } else if (dist >= 8) {
        uint8_t block[16];
        std::memcpy(block, src, 16);  // a whole period and more
        for (unsigned i = 0; i < len; i += dist)
            std::memcpy(dst + i, block, 16);
    } else {
        uint64_t word;
        unsigned step = dist;
        if (dist == 1) {
            word = src[0] * 0x0101010101010101ull;
            step = 8;
        } else if (dist == 2) {
            uint16_t half;
            std::memcpy(&half, src, 2);
            word = half * 0x0001000100010001ull;
            step = 8;
        } else if (dist == 4) {
            uint32_t quarter;
            std::memcpy(&quarter, src, 4);
            word = quarter * 0x0000000100000001ull;
            step = 8;
        } else {
            std::memcpy(&word, src, 8);  // its first dist bytes are one period
        }
        for (unsigned i = 0; i < len; i += step)
            std::memcpy(dst + i, &word, 8);
    }
}

enum group_end { group_done, group_bad, group_reached };

// One group from the flag byte at sp, which has group_reach bytes behind
// it. A copy that does not overlap its target moves 64 bytes; overlapping
// and damaged ones take the careful way. Without near_start, 1023 bytes or
// more are out, so no distance can reach before the output. Without
// checked, the group cannot reach stop (the declared size); with it,
// decoding ends at the item that reaches stop.
template <bool near_start, bool checked>
inline group_end decode_group(const uint8_t*& sp_io, uint8_t*& op_io, const uint8_t* o, const uint8_t* stop)
{
    const uint8_t* sp = sp_io;
    uint8_t* op = op_io;
    const group_shape& g = group_shapes.of[*sp++];
    group_end end = group_done;
    for (unsigned j = 0;; ++j) {
        unsigned k = g.run[j];
        move8(op, sp);
        if (checked && k != 0 && k >= size_t(stop - op)) {
            // The first item is decoded even when the declared size is 0.
            k = static_cast<unsigned>(std::max<size_t>(size_t(stop - op), 1));
            end = group_reached;
        }
        op += k;
        sp += k;
        if (j == g.copies || (checked && end == group_reached))
            break;
        uint32_t word = uint32_t(sp[0]) << 8 | sp[1];
        uint32_t len = word >> 10;
        uint32_t dist = word & 0x3FF;
        sp += 2;
        // A copy of length 0 moves bytes onto themselves and adds nothing.
        bool odd = dist < len;
        if (near_start)
            odd |= dist > size_t(op - o);
        if (odd) {
            if (len != 0) {
                if (dist == 0 || dist > size_t(op - o)) {
                    end = group_bad;
                    break;
                }
                copy_back(op, dist, len);
            }
        } else {
            move64(op, op - dist);
        }
        op += len;
        if (checked && op >= stop) {
            end = group_reached;
            break;
        }
    }
    sp_io = sp;
    op_io = op;
    return end;
}

// Where decoding stands: stream bytes taken, output bytes made, and how it ended.
struct decode_state {
    size_t pos = 0;
    uint32_t produced = 0;
    lz_decode_status status = lz_decoded;
    bool finished = false;
};

// Whole groups while a group's bytes and the moves' reads past them lie inside
// the stream: their items need no tests of the stream's end; nor tests of the
// declared size while the whole group cannot reach it. (Each stream byte gives
// at most 31.5 output bytes, so no move made here passes the buffer's end.)
// stop is the output place of the declared size, taken no further than the
// most this stream can produce, so the pointer stays inside the buffer.
void decode_far_from_end(const uint8_t* s, size_t available, uint32_t declared_size, uint8_t* o,
                         const uint8_t* stop, [[maybe_unused]] const uint8_t* most, decode_state& at)
{
    while (available - at.pos >= group_reach) {
        const uint8_t* sp = s + at.pos;
        uint8_t* op = o + at.produced;
        group_end end;
        if (at.produced + group_shapes.of[*sp].most < declared_size)
            end = at.produced >= lz_window ? decode_group<false, false>(sp, op, o, stop)
                                           : decode_group<true, false>(sp, op, o, stop);
        else
            end = decode_group<true, true>(sp, op, o, stop);
        assert(sp <= s + available && op <= most);
        at.pos = static_cast<size_t>(sp - s);
        at.produced = static_cast<uint32_t>(op - o);
        if (end == group_bad)
            at.status = lz_bad_distance;
        if (end != group_done) {
            at.finished = true;
            return;
        }
    }
}

// Near either end: every item checks that its bytes are there and whether the
// declared size is reached.
void decode_near_end(const uint8_t* s, size_t available, uint32_t declared_size, uint8_t* o,
                     [[maybe_unused]] const uint8_t* most, decode_state& at)
{
    size_t pos = at.pos;
    uint32_t produced = at.produced;
    lz_decode_status status = lz_decoded;
    for (;;) {
        if (pos >= available) {
            status = lz_stream_truncated;
            break;
        }
        unsigned flag = s[pos++];
        for (int item = 0; item < 8; ++item, flag <<= 1) {
            if (flag & 0x80) {
                if (available - pos < 2) {
                    pos = available;
                    status = lz_stream_truncated;
                    goto done;
                }
                unsigned b0 = s[pos];
                unsigned dist = ((b0 & 0x03) << 8) | s[pos + 1];
                unsigned len = b0 >> 2;
                pos += 2;
                if (len != 0) {
                    if (dist == 0 || dist > produced) {
                        status = lz_bad_distance;
                        goto done;
                    }
                    assert(o + produced + len <= most);
                    copy_back(o + produced, dist, len);
                    produced += len;
                }
            } else {
                if (pos >= available) {
                    status = lz_stream_truncated;
                    goto done;
                }
                assert(o + produced < most);
                o[produced++] = s[pos++];
            }
            if (produced >= declared_size)
                goto done;
        }
    }
done:
    at.pos = pos;
    at.produced = produced;
    at.status = status;
    at.finished = true;
}

}  // namespace

int lz_decode(const uint8_t* stream, size_t available, uint32_t declared_size, lz_unpacked& out)
{
    out.produced = 0;
    out.consumed = 0;
    out.status = lz_decoded;
    if (declared_size > lz_max_declared_size) {
        out.bytes.clear();
        out.status = lz_size_too_large;
        return 1;
    }

    // No item gives more than 63 bytes and each takes at least one stream
    // byte; and no item starts at or past the declared size but the first.
    uint64_t most = std::min<uint64_t>(uint64_t(declared_size) + lz_room,
                                       uint64_t(available) * lz_max_match);
    out.bytes.resize(static_cast<size_t>(most) + copy_slack);
    uint8_t* o = out.bytes.data();

    decode_state at;
    decode_far_from_end(stream, available, declared_size, o, o + std::min<uint64_t>(declared_size, most), o + most,
                        at);
    if (!at.finished)
        decode_near_end(stream, available, declared_size, o, o + most, at);

    out.bytes.resize(at.produced);
    out.produced = static_cast<int32_t>(at.produced);
    out.consumed = static_cast<int32_t>(at.pos);
    out.status = at.status;
    return at.status == lz_decoded ? 0 : 1;
}

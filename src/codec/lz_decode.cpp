#include <algorithm>
#include <cstdint>
#include <cstring>

#include "codec/lz.h"
#include "rom/snes_rom.h"

namespace {

// Bytes behind the largest possible result, so that copies may move whole
// 16-byte blocks and finish past their end.
constexpr size_t copy_slack = 16;

// group_most.of[flag]: the most output a group with this flag byte can make.
struct group_most_table {
    uint16_t of[256];
    constexpr group_most_table() : of()
    {
        for (unsigned flag = 0; flag < 256; ++flag) {
            unsigned copies = 0;
            for (unsigned bit = 0; bit < 8; ++bit)
                copies += (flag >> bit) & 1;
            of[flag] = static_cast<uint16_t>(8 - copies + copies * lz_max_match);
        }
    }
};
constexpr group_most_table group_most;

// Moves 16 bytes through a register, so source and target may overlap.
inline void copy16(uint8_t* dst, const uint8_t* src)
{
    uint8_t block[16];
    std::memcpy(block, src, 16);
    std::memcpy(dst, block, 16);
}

// Copies len bytes from dist bytes back, byte by byte in effect: an overlapping
// copy repeats the last dist bytes. May write up to 7 bytes past dst + len.
inline void copy_back(uint8_t* dst, unsigned dist, unsigned len)
{
    const uint8_t* src = dst - dist;
    if (dist >= 8) {
        // Each word's source lies at least 8 bytes back, so it is already final.
        for (unsigned i = 0; i < len; i += 8)
            std::memcpy(dst + i, src + i, 8);
    } else if (dist == 1) {
        std::memset(dst, src[0], len);
    } else {
        for (unsigned i = 0; i < len; ++i)
            dst[i] = src[i];
    }
}

// One group's eight items where no test of the stream's or the output's end is
// needed (see lz_decode). Each item moves 16 bytes whatever its length; only
// copies longer than 16 or overlapping their source, and damaged ones, take
// the careful way. Without near_start, 1023 bytes or more are out, so no
// distance can reach before the output. Returns false at a bad distance.
template <bool near_start>
inline bool decode_group(const uint8_t*& sp_io, uint8_t* o, uint32_t& produced_io, unsigned flag)
{
    const uint8_t* sp = sp_io;
    uint32_t produced = produced_io;
    uint32_t bits = flag << 24;  // the current item's bit on top
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 8
#endif
    for (int item = 0; item < 8; ++item, bits <<= 1) {
        uint32_t mask = 0 - (bits >> 31);  // all ones for a copy
        uint32_t word = uint32_t(sp[0]) << 8 | sp[1];
        uint32_t len = word >> 10;
        uint32_t dist = word & 0x3FF;
        // 1 <= len <= 16 and dist >= len, or else the careful way.
        uint32_t odd = (len - 1) | ((dist - len) >> 16);
        if (near_start)
            odd |= (produced - dist) >> 16;
        if ((odd & mask) >= 16) {
            sp += 2;
            if (len == 0)
                continue;
            if (dist == 0 || dist > produced) {
                sp_io = sp;
                produced_io = produced;
                return false;
            }
            copy_back(o + produced, dist, len);
            produced += len;
            continue;
        }
        // Both moves for every item, since the flag bits follow no pattern a
        // branch could predict: the literal's from the stream, then the
        // copy's from the output, which for a literal moves its bytes onto
        // themselves. A copy's source lies wholly before the target, so the
        // first move cannot spoil it.
        copy16(o + produced, sp);
        copy16(o + produced, o + produced - (dist & mask));
        produced += 1 + ((len - 1) & mask);
        sp += 1 - mask;
    }
    sp_io = sp;
    produced_io = produced;
    return true;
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

    const uint8_t* s = stream;
    size_t pos = 0;
    uint32_t produced = 0;
    int status = lz_decoded;

    // While a whole group can neither reach the declared size nor the end of
    // the buffer, and its bytes plus a 16-byte read past any of its items lie
    // inside the stream, its items need no tests of their own. (Each stream
    // byte gives at most 31.5 output bytes, so a group that ends inside the
    // stream cannot pass `most` either.)
    while (available - pos >= 32 && produced + group_most.of[s[pos]] < declared_size) {
        unsigned flag = s[pos++];
        if (flag == 0) {
            std::memcpy(o + produced, s + pos, 8);
            produced += 8;
            pos += 8;
            continue;
        }
        const uint8_t* sp = s + pos;
        bool good = produced >= lz_window ? decode_group<false>(sp, o, produced, flag)
                                          : decode_group<true>(sp, o, produced, flag);
        pos = static_cast<size_t>(sp - s);
        if (!good) {
            status = lz_bad_distance;
            goto done;
        }
    }

    // Near either end: every item checks that its bytes are there and whether
    // the declared size is reached.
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
                    copy_back(o + produced, dist, len);
                    produced += len;
                }
            } else {
                if (pos >= available) {
                    status = lz_stream_truncated;
                    goto done;
                }
                o[produced++] = s[pos++];
            }
            if (produced >= declared_size)
                goto done;
        }
    }

done:
    out.bytes.resize(produced);
    out.produced = static_cast<int32_t>(produced);
    out.consumed = static_cast<int32_t>(pos);
    out.status = status;
    return status == lz_decoded ? 0 : 1;
}

int lz_decompress(rom_image& rom, uint32_t declared_size, lz_unpacked& out)
{
    if (rom.data == nullptr || rom.cursor < 0 || rom.cursor >= rom.size) {
        out.bytes.clear();
        out.produced = 0;
        out.consumed = 0;
        out.status = lz_stream_truncated;
        rom.read_fault = true;
        return 1;
    }
    size_t available = static_cast<size_t>(rom.size - rom.cursor);
    int result = lz_decode(rom.data + rom.cursor, available, declared_size, out);
    rom.cursor += out.consumed;
    if (out.status == lz_stream_truncated)
        rom.read_fault = true;
    return result;
}

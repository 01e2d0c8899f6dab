#include <algorithm>
#include <cstring>

#include "codec/lz.h"
#include "rom/snes_rom.h"

namespace {

// Bytes behind the largest possible result, so that copies may move whole
// 8-byte words and finish up to 7 bytes past their end.
constexpr size_t copy_slack = 16;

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

    for (;;) {
        if (pos >= available) {
            status = lz_stream_truncated;
            break;
        }
        unsigned flag = s[pos++];

        if (available - pos >= 24) {
            // The whole group and an 8-byte read past any of its items lie
            // inside the stream: no bounds test per item, literals in runs.
            int left = 8;
            while (left > 0) {
                if ((flag & 0x80) == 0) {
                    int literals = flag == 0 ? left : std::min(left, __builtin_clz(flag) - 24);
                    uint32_t room = declared_size - produced;  // 0 only before a first item of size 0
                    int take = room < uint32_t(literals) ? std::max<int>(1, static_cast<int>(room)) : literals;
                    std::memcpy(o + produced, s + pos, 8);
                    produced += static_cast<uint32_t>(take);
                    pos += static_cast<size_t>(take);
                    if (produced >= declared_size)
                        goto done;
                    flag = (flag << take) & 0xFF;
                    left -= take;
                    continue;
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
                if (produced >= declared_size)
                    goto done;
                flag = (flag << 1) & 0xFF;
                --left;
            }
            continue;
        }

        // Near the end of the stream: every item checks that its bytes are there.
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

/*
 * Assembles palette bytes and emulator savestates in memory, field by field, so that a reader of
 * these formats can be checked against known colours. Small helpers append little-endian numbers,
 * text and deflated data, and the Snes9x and Mesen writers wrap payloads in their named blocks or
 * records. Each state builder then puts the given CGRAM words at its format's own place and in its
 * byte order, among filler bytes.
 */
#include "support/palette_fixtures.h"

#include <cstring>
#include <stdexcept>

#include <zlib.h>

namespace {

// Lowest byte first: 0x0321 with count 2 appends 21 03. count may be at most 8, the bytes value
// has.
void put_le(bytes& out, uint64_t value, int count)
{
    for (int k = 0; k < count; ++k)
        out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

void append(bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// window_bits also picks the wrapper: 15 makes a zlib stream, and 16 more makes zlib write a gzip
// header and trailer instead.
bytes deflated(const bytes& data, int window_bits)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // Sized for the worst case, because the single deflate call below has to finish the whole
    // stream.
    bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    // The length is read before deflateEnd, and the result is tested after it, so a failure frees
    // zlib's state before throwing.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

// A Snes9x block head: "NAM:000008:", or "NAM:--" and a big-endian u32 past 999999.
void snes9x_block(bytes& out, const char* name, const bytes& payload)
{
    append(out, name);
    out.push_back(':');
    if (payload.size() > 999999) {
        append(out, "--");
        for (int k = 3; k >= 0; --k)
            out.push_back(static_cast<uint8_t>(payload.size() >> (8 * k)));
    } else {
        // At most six digits get here, so the padding count cannot wrap below zero: 2652 becomes
        // "002652".
        std::string digits = std::to_string(payload.size());
        append(out, std::string(6 - digits.size(), '0') + digits);
    }
    out.push_back(':');
    out.insert(out.end(), payload.begin(), payload.end());
}

// The key ends with a zero byte; the value follows its 32-bit length.
void mesen_record(bytes& out, const std::string& key, const bytes& value)
{
    append(out, key);
    out.push_back(0);
    put_le(out, value.size(), 4);
    out.insert(out.end(), value.begin(), value.end());
}

}  // namespace

std::vector<uint16_t> test_cgram()
{
    std::vector<uint16_t> words(256);
    // An odd factor keeps the 256 words distinct modulo 0x8000: they start 0x0321, 0x0446, 0x056B.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>((i * 0x0125u + 0x0321u) & 0x7FFF);
    return words;
}

bytes cgram_bytes(const std::vector<uint16_t>& words)
{
    bytes out;
    for (uint16_t word : words)
        put_le(out, word, 2);
    return out;
}

bytes gzip_bytes(const bytes& data) { return deflated(data, 15 + 16); }
bytes zlib_bytes(const bytes& data) { return deflated(data, 15); }

bytes rzip_bytes(const bytes& data, size_t chunk)
{
    bytes out = {'#', 'R', 'Z', 'I', 'P', 'v', 1, '#'};
    put_le(out, chunk, 4);
    put_le(out, data.size(), 8);
    // chunk must not be 0, or at would never advance. 300000 bytes in chunks of 131072 give two
    // full pieces and one of 37856; empty data gives the header alone.
    for (size_t at = 0; at < data.size(); at += chunk) {
        bytes piece(data.begin() + static_cast<long>(at),
                    data.begin() + static_cast<long>(std::min(data.size(), at + chunk)));
        bytes packed = zlib_bytes(piece);
        put_le(out, packed.size(), 4);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

bytes rastate_bytes(const bytes& core_state)
{
    bytes out = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1};
    append(out, "MEM ");
    put_le(out, core_state.size(), 4);
    out.insert(out.end(), core_state.begin(), core_state.end());
    // Zeros up to a multiple of 8, which the size field above does not count: 10 bytes get 6, and
    // the outer % 8 makes 16 bytes get none.
    out.resize(out.size() + (8 - core_state.size() % 8) % 8, 0);
    append(out, "END ");
    put_le(out, 0, 4);
    return out;
}

bytes snes9x_state(const std::vector<uint16_t>& cgram, int version, size_t sram)
{
    std::string digits = std::to_string(version);
    bytes out;
    append(out, "#!s9xsnp:" + std::string(4 - digits.size(), '0') + digits + "\n");
    snes9x_block(out, "NAM", bytes{'R', 'e', 'm', 'o', 'v', 'e', 'd', 0});
    snes9x_block(out, "CPU", bytes(48, 0x11));
    snes9x_block(out, "REG", bytes(16, 0x22));
    size_t at = version >= 11 ? 64 : 63;
    bytes ppu(2652, 0xFF);
    for (size_t i = 0; i < cgram.size(); ++i) {
        // High byte first, unlike cgram_bytes: 0x0446 is stored as 04 46.
        ppu[at + 2 * i] = static_cast<uint8_t>(cgram[i] >> 8);
        ppu[at + 2 * i + 1] = static_cast<uint8_t>(cgram[i]);
    }
    snes9x_block(out, "PPU", ppu);
    snes9x_block(out, "DMA", bytes(96, 0));
    snes9x_block(out, "VRA", bytes(65536, 0x33));
    snes9x_block(out, "RAM", bytes(131072, 0x44));
    snes9x_block(out, "SRA", bytes(sram, 0x55));
    return out;
}

bytes bsnes_state(const std::vector<uint16_t>& cgram, const std::string& profile, size_t ram)
{
    size_t size = 0, from_end = 0;
    if (profile == "Accuracy")
        size = 289684, from_end = 5404;
    else if (profile == "Balanced")
        size = 375848, from_end = 26032;
    else
        size = 320941, from_end = 32680;
    // Cartridge RAM only lengthens the front, so the CGRAM is placed from the end: for "Balanced"
    // it starts at 375848 - 26032 = 349816, and with 8192 bytes of RAM at 358008.
    size += ram;
    bytes out(size, 0x9C);  // bytes with bit 7 around the CGRAM, so a slip shows
    const uint8_t signature[] = {'B', 'S', 'T', '1', 27, 0, 0, 0};
    std::memcpy(out.data(), signature, 8);
    std::memset(out.data() + 8, 'a', 64);
    // Clears offsets 72 to 599. The profile name goes in at 584, so a name shorter than 16 bytes
    // is followed by zeros.
    std::memset(out.data() + 72, 0, 512 + 16);
    std::memcpy(out.data() + 584, profile.data(), profile.size());
    bytes words = cgram_bytes(cgram);
    std::memcpy(out.data() + size - from_end, words.data(), words.size());
    return out;
}

bytes mesen_state(const std::vector<uint16_t>& cgram, bool compressed, size_t padding)
{
    bytes body;
    mesen_record(body, "cpu.a", bytes{1, 0});
    mesen_record(body, "ppu.vram", bytes(padding, 0xA5));
    mesen_record(body, "ppu.cgram", cgram_bytes(cgram));
    mesen_record(body, "ppu.oamRam", bytes(544, 0));
    bytes out = {'M', 'S', 'S'};
    put_le(out, 0x00020101, 4);
    put_le(out, 4, 4);
    put_le(out, 0, 4);
    bytes shot = zlib_bytes(bytes(256 * 4, 0x10));
    put_le(out, 256 * 4, 4);
    put_le(out, 16, 4);
    put_le(out, 16, 4);
    put_le(out, 100, 4);
    put_le(out, shot.size(), 4);
    out.insert(out.end(), shot.begin(), shot.end());
    const std::string name = "Jogo de teste.sfc";
    put_le(out, name.size(), 4);
    append(out, name);
    // The flag byte decides what follows: after 1 come the unpacked and packed sizes and a zlib
    // stream, after 0 the records directly, with no size.
    if (compressed) {
        bytes packed = zlib_bytes(body);
        out.push_back(1);
        put_le(out, body.size(), 4);
        put_le(out, packed.size(), 4);
        out.insert(out.end(), packed.begin(), packed.end());
    } else {
        out.push_back(0);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

bytes zsnes_state(const std::vector<uint16_t>& cgram)
{
    bytes out(0x20C13 + 65536, 0xCC);
    const char head[] = "ZSNES Save State File V143\x1A\x8F";
    // Exactly the 28 characters of the head, without the literal's closing zero.
    std::memcpy(out.data(), head, 28);
    bytes words = cgram_bytes(cgram);
    std::memcpy(out.data() + 0x618, words.data(), words.size());
    return out;
}

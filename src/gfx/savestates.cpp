// Emulator savestates: the wrappers undone, then the CGRAM found where each
// emulator's own layout keeps it.
#include "gfx/savestates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

// Takes an emulator savestate in memory, strips up to four nested wrappers and extracts its 256
// colour words. read_savestate drives the work: gzip and RZIP layers are inflated into a fresh
// buffer, a RASTATE layer just narrows the data pointer and size, and the magic bytes then at the
// front choose one reader. That reader checks version and lengths, locates 512 bytes of CGRAM and
// hands them to take_cgram. Failures fill one palette_fault through the fail helpers and return
// its status, so a result can be passed straight up. The signature tests must run first, since
// inflate_rzip reads byte 6 before checking the size.
constexpr size_t cgram_bytes = 512;
constexpr int deepest_wrapping = 4;  // RZIP around RASTATE around the core's data, and a margin

// Resets the whole fault before filling it, so nothing from an earlier failure survives. The
// meaning of a, b and c depends on the status: a bound, an offset, a count, or a size found beside
// the size needed.
palette_source_status fail(palette_fault& fault, palette_source_status status, std::string found = "",
                           uint64_t a = 0, uint64_t b = 0, uint64_t c = 0)
{
    fault = palette_fault{};
    fault.status = status;
    fault.found = std::move(found);
    fault.a = a;
    fault.b = b;
    fault.c = c;
    return status;
}

palette_source_status fail_version(palette_fault& fault, const char* format, std::string version, const char* known)
{
    // fail must run before the two assignments below, because it clears version and known along
    // with everything else.
    fail(fault, state_unknown_version, format);
    fault.version = std::move(version);
    fault.known = known;
    return fault.status;
}

palette_source_status fail_missing(palette_fault& fault, const char* format, const char* block)
{
    fail(fault, state_block_missing, format);
    // The version field carries the missing block's name here, so whoever reads the fault must
    // look at the status first.
    fault.version = block;
    return fault.status;
}

bool starts_with(const uint8_t* data, size_t size, const char* magic)
{
    size_t length = std::strlen(magic);
    // The size test comes first so that memcmp stays inside the buffer; data shorter than the
    // magic simply does not match.
    return size >= length && std::memcmp(data, magic, length) == 0;
}

uint32_t le32(const uint8_t* p)
{
    // Each byte is widened before its shift: a plain uint8_t promotes to int, and a top byte of
    // 0x80 or more shifted by 24 would not fit one. Bytes 10 27 00 00 give 0x2710, or 10000. The
    // caller must have checked that four bytes are there.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
uint64_t le64(const uint8_t* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

std::string number_text(uint64_t value) { return std::to_string(value); }

// Printable ASCII as it is, every other byte as \xNN.
std::string shown_bytes(const uint8_t* data, size_t size, size_t most)
{
    std::string text;
    // most bounds the input bytes, not the text: 16 unprintable bytes become 64 characters.
    for (size_t i = 0; i < std::min(size, most); ++i) {
        if (data[i] >= 0x20 && data[i] < 0x7F) {
            text += static_cast<char>(data[i]);
        } else {
            // An escape takes four characters and the terminator, so eight bytes are enough.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", data[i]);
            text += hex;
        }
    }
    return text;
}

// ---- inflation within a bound ----

enum inflate_outcome { inflate_whole, inflated_too_large, inflated_damaged, inflated_truncated };

// Inflates one stream (window_bits as zlib takes them: 15 zlib, 31 gzip) from
// in[0, size) onto the end of out, which may grow by at most limit bytes;
// consumed is set to the input bytes the stream took.
inflate_outcome inflate_stream(const uint8_t* in, size_t size, int window_bits, size_t limit,
                               std::vector<uint8_t>& out, size_t& consumed)
{
    // Zero-initialising leaves zalloc, zfree and opaque null, which makes zlib use its own
    // allocator, and avail_in at 0, which makes the loop load the first piece of input.
    z_stream stream{};
    if (inflateInit2(&stream, window_bits) != Z_OK)
        return inflated_damaged;
    size_t start = out.size();
    size_t fed = 0;
    int result = Z_OK;
    inflate_outcome outcome = inflate_whole;
    while (true) {
        if (stream.avail_in == 0 && fed < size) {
            // avail_in is a uInt, narrower than size_t on 64-bit platforms, so input is handed
            // over in pieces of at most 1 GiB.
            size_t piece = std::min<size_t>(size - fed, 1u << 30);
            stream.next_in = const_cast<Bytef*>(in + fed);
            stream.avail_in = static_cast<uInt>(piece);
            fed += piece;
        }
        size_t produced = out.size() - start;
        // Reaching the limit is not yet a failure, as the stream may end exactly there with just
        // its end marker or checksum unread. A one-byte probe decides: if it gets filled, the
        // stream is too large; if zlib reports the end instead, the outcome stays whole. A limit
        // of 0 comes straight here.
        if (produced == limit) {
            // Full: one byte more means the stream goes past the bound.
            uint8_t probe = 0;
            stream.next_out = &probe;
            stream.avail_out = 1;
            result = inflate(&stream, Z_NO_FLUSH);
            if (stream.avail_out == 0)
                outcome = inflated_too_large;
            else if (result != Z_STREAM_END)
                outcome = result == Z_BUF_ERROR ? inflated_truncated : inflated_damaged;
            break;
        }
        // Room starts at 64 KiB and then matches what has been produced, so the total goes 64,
        // 128, 256 KiB and so on, keeping reallocations few. It is cut to what the limit still
        // allows and to a size that fits avail_out.
        size_t room = std::min<size_t>({limit - produced, std::max<size_t>(produced, size_t{1} << 16), 1u << 30});
        out.resize(start + produced + room);
        // Set anew on each pass because the resize above may have moved the buffer.
        stream.next_out = out.data() + start + produced;
        stream.avail_out = static_cast<uInt>(room);
        result = inflate(&stream, Z_NO_FLUSH);
        // Cuts off the part zlib left unfilled, so out.size() again counts real bytes; the next
        // pass derives produced from it.
        out.resize(out.size() - stream.avail_out);
        if (result == Z_STREAM_END)
            break;
        // Z_BUF_ERROR means that no progress was possible, which is not fatal by itself. It counts
        // as truncation once all input has been fed and used; otherwise the loop goes round to
        // supply more input or room.
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && fed == size) {
            outcome = inflated_truncated;
            break;
        }
        // Everything else ends as damaged, including Z_NEED_DICT, since no preset dictionary is
        // supplied.
        if (result != Z_OK && result != Z_BUF_ERROR) {
            outcome = inflated_damaged;
            break;
        }
    }
    // Input handed over but left unread is subtracted, so consumed ends right after the stream.
    // inflate_gzip relies on this to find the next member.
    consumed = fed - stream.avail_in;
    inflateEnd(&stream);
    return outcome;
}

// Turns an outcome into a status and fault. limit is reported just for the too-large case, so
// callers pass the bound they want shown.
palette_source_status inflate_fault(inflate_outcome outcome, const char* container, size_t limit, palette_fault& fault)
{
    switch (outcome) {
    case inflate_whole:
        break;
    case inflated_too_large:
        return fail(fault, inflate_too_large, container, limit);
    case inflated_damaged:
        return fail(fault, inflate_damaged, container);
    case inflated_truncated:
        return fail(fault, inflate_truncated, container);
    }
    return palette_source_ok;
}

// gzip, as zlib's gzread takes it: members one after another, anything else
// after the first member ignored.
palette_source_status inflate_gzip(const uint8_t* data, size_t size, std::vector<uint8_t>& out, palette_fault& fault)
{
    size_t at = 0;
    do {
        size_t consumed = 0;
        // The bound passed is what earlier members left of largest_inflated_state, so the limit
        // covers all members together rather than each one.
        inflate_outcome outcome =
            inflate_stream(data + at, size - at, 15 + 16, largest_inflated_state - out.size(), out, consumed);
        if (outcome != inflate_whole)
            return inflate_fault(outcome, "gzip", largest_inflated_state, fault);
        // consumed cannot exceed size - at, so the subtraction in the loop condition does not
        // wrap.
        at += consumed;
    } while (size - at >= 2 && data[at] == 0x1F && data[at + 1] == 0x8B);
    return palette_source_ok;
}

// RetroArch's RZIP: a header with the chunk size and the whole size, then
// chunks of a length and one zlib stream each.
palette_source_status inflate_rzip(const uint8_t* data, size_t size, std::vector<uint8_t>& out, palette_fault& fault)
{
    // Byte 6 can be read before the size check because is_rzip demands seven bytes. The version is
    // tested first so that an unknown one is reported as such even when the header is short.
    if (data[6] != 1)
        return fail_version(fault, "RZIP", number_text(data[6]), "1");
    if (size < 20)
        return fail(fault, state_truncated, "RZIP", size, 20);
    size_t chunk = le32(data + 8);
    uint64_t total = le64(data + 12);
    if (data[7] != '#' || chunk == 0)
        return fail(fault, state_damaged, "RZIP", 7);
    // Checked before anything is allocated.
    if (total > largest_inflated_state)
        return fail(fault, inflate_too_large, "RZIP", largest_inflated_state);
    // Reserving is possible because total has just been bounded. out must arrive empty, as the
    // loop measures progress by out.size() alone.
    out.reserve(static_cast<size_t>(total));
    size_t at = 20;
    // A total of 0 skips the loop and succeeds with an empty output.
    while (out.size() < total) {
        if (size - at < 4)
            return fail(fault, rzip_size_disagrees, "RZIP", total, out.size());
        size_t length = le32(data + at);
        at += 4;
        if (length > size - at)
            return fail(fault, source_block_past_end, "RZIP", at - 4, length, size);
        // Every chunk but the last must give exactly chunk bytes, and the last gives the rest.
        // With a chunk size of 131072 and a total of 300000, the expected sizes are 131072, 131072
        // and 37856.
        size_t expected = std::min<uint64_t>(chunk, total - out.size());
        size_t before = out.size();
        size_t consumed = 0;
        inflate_outcome outcome = inflate_stream(data + at, length, 15, expected, out, consumed);
        // Too large here means that a chunk outgrew its own share, not that the state passed the
        // overall bound, so it is reported as damage.
        if (outcome == inflated_too_large)
            return fail(fault, inflate_damaged, "RZIP");
        if (outcome != inflate_whole)
            return inflate_fault(outcome, "RZIP", largest_inflated_state, fault);
        if (out.size() - before != expected)
            return fail(fault, rzip_size_disagrees, "RZIP", total, out.size());
        at += length;
    }
    return palette_source_ok;
}

// RetroArch's RASTATE: blocks of an id, a size and the payload padded to 8
// bytes; MEM holds what the core serialised.
palette_source_status unwrap_rastate(const uint8_t*& data, size_t& size, palette_fault& fault)
{
    if (size < 8)
        return fail(fault, state_truncated, "RASTATE", size, 8);
    if (data[7] != 1)
        return fail_version(fault, "RASTATE", number_text(data[7]), "1");
    size_t at = 8;
    while (size - at >= 8) {
        std::string id(reinterpret_cast<const char*>(data + at), 4);
        size_t length = le32(data + at + 4);
        size_t payload = at + 8;
        // Comparing with the bytes remaining, rather than adding length to an offset, avoids an
        // overflow from a huge stored length.
        if (length > size - payload)
            return fail(fault, source_block_past_end, id, at, length, size);
        if (id == "MEM ") {
            data += payload;
            size = length;
            return palette_source_ok;
        }
        if (id == "END ")
            break;
        // Rounds up to a multiple of 8: a length of 13 gets 3 bytes of padding, while 16 gets none
        // thanks to the outer modulo.
        size_t padded = length + ((8 - length % 8) % 8);
        // A last block may lack its padding. Clamping keeps at no greater than size, without which
        // size - at in the loop condition would wrap.
        at = payload + std::min(padded, size - payload);
    }
    return fail_missing(fault, "RASTATE", "MEM");
}

// ---- the CGRAM of each emulator ----

// 256 words from 512 bytes, little- or big-endian; refused when any has bit 15.
palette_source_status take_cgram(const uint8_t* bytes, bool big_endian, const char* format, palette_colours& out,
                                 palette_fault& fault)
{
    std::vector<uint16_t> words(cgram_bytes / 2);
    size_t high = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        uint8_t first = bytes[2 * i], second = bytes[2 * i + 1];
        words[i] = big_endian ? static_cast<uint16_t>((first << 8) | second) : static_cast<uint16_t>(first | (second << 8));
        // Counts all the offending words instead of stopping at the first, so the fault can report
        // how many there are.
        if (words[i] & 0x8000)
            ++high;
    }
    // The emulators clear bit 15 as the console does: a word with it is no CGRAM.
    if (high > 0)
        return fail(fault, state_cgram_damaged, format, high);
    out.words = std::move(words);
    return palette_source_ok;
}

// Snes9x: "#!s9xsnp:NNNN\n", then blocks "NAM:000008:" with their payloads;
// PPU holds the CGRAM as big-endian words after 63 bytes (64 from version 11).
palette_source_status read_snes9x(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    const char* format = "Snes9x";
    if (size < 14)
        return fail(fault, state_truncated, format, size, 14);
    // The magic fills bytes 0 to 8, the four version digits bytes 9 to 12 and the line break byte
    // 13; \"0011\" reads as 11.
    unsigned version = 0;
    for (size_t i = 9; i < 13; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return fail(fault, state_damaged, format, i);
        version = version * 10 + (data[i] - '0');
    }
    if (data[13] != '\n')
        return fail(fault, state_damaged, format, 13);
    if (version < 6 || version > 14)
        return fail_version(fault, format, number_text(version), "6 a 14");
    size_t at = 14;
    // A block header takes 11 bytes: three of name, a colon, six of length and a colon. Fewer
    // bytes than that at the end finish the search.
    while (size - at >= 11) {
        const uint8_t* head = data + at;
        if (head[3] != ':' || head[10] != ':')
            return fail(fault, state_damaged, format, at);
        size_t length = 0;
        // Two dashes replace the decimal digits when the length is stored in binary: the remaining
        // four of the six places then hold it as a big-endian number.
        if (head[4] == '-') {
            if (head[5] != '-')
                return fail(fault, state_damaged, format, at);
            length = be32(head + 6);
        } else {
            for (size_t i = 4; i < 10; ++i) {
                if (head[i] < '0' || head[i] > '9')
                    return fail(fault, state_damaged, format, at);
                length = length * 10 + (head[i] - '0');
            }
        }
        std::string name(reinterpret_cast<const char*>(head), 3);
        size_t payload = at + 11;
        if (length > size - payload)
            return fail(fault, source_block_past_end, name, at, length, size);
        if (name == "PPU") {
            size_t cgram = version >= 11 ? 64 : 63;
            // The block must reach past the whole CGRAM: 576 bytes from version 11, 575 before it.
            // Checking length matters, as the file itself may go on beyond the block.
            if (length < cgram + cgram_bytes)
                return fail(fault, state_damaged, format, payload + length);
            out.kind = source_snes9x;
            out.version = "Snes9x " + number_text(version);
            return take_cgram(data + payload + cgram, true, format, out, fault);
        }
        at = payload + length;
    }
    return fail_missing(fault, format, "PPU");
}

// bsnes v094 and bsnes-mercury: a 600-byte header (signature, serializer
// version 27, the cartridge's hash, a description, the profile), then the
// components at their C sizes. Without coprocessors the CGRAM lies a fixed
// distance before the end in each profile; a cartridge's RAM only moves it
// from the start.
palette_source_status read_bsnes(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    const char* format = "bsnes v094 / bsnes-mercury";
    struct profile_layout {
        const char* name;
        size_t least_size;     // the state of a cartridge without RAM
        size_t cgram_from_end;
    };
    static const profile_layout profiles[] = {
        {"Accuracy", 289684, 5404},
        {"Balanced", 375848, 26032},
        {"Performance", 320941, 32680},
    };
    if (size < 600)
        return fail(fault, state_truncated, format, size, 600);
    uint32_t version = le32(data + 4);
    if (version != 27)
        return fail_version(fault, format, number_text(version), "27");
    const char* profile_bytes = reinterpret_cast<const char*>(data + 584);
    // The field fills bytes 584 to 599 and may lack a terminator when full, so strnlen stops at
    // 16.
    std::string profile(profile_bytes, strnlen(profile_bytes, 16));
    const profile_layout* layout = nullptr;
    for (const profile_layout& candidate : profiles)
        if (profile == candidate.name)
            layout = &candidate;
    if (!layout)
        return fail(fault, state_unknown_profile, shown_bytes(data + 584, profile.size(), 16));
    // This also guards the subtraction below: each least_size exceeds its cgram_from_end, and each
    // distance is over 512, so all of the CGRAM lies inside the data.
    if (size < layout->least_size)
        return fail(fault, state_truncated, format, size, layout->least_size);
    out.kind = source_bsnes;
    out.version = std::string("bsnes-mercury ") + layout->name;
    // An Accuracy state of 289684 bytes has its CGRAM at 284280; with 8192 more bytes of cartridge
    // RAM, it is at 292472.
    return take_cgram(data + size - layout->cgram_from_end, false, format, out, fault);
}

// Returns null for a number past the table, in which case read_mesen shows the number itself.
const char* mesen_console(uint32_t type)
{
    static const char* const names[] = {"SNES", "Game Boy", "NES", "PC Engine", "Master System", "Game Boy Advance",
                                        "WonderSwan"};
    return type < std::size(names) ? names[type] : nullptr;
}

// Mesen2: a header, a screenshot and the ROM's name skipped by their lengths,
// then a body (zlib, or raw to the end) of records "key\0", u32 length, value.
palette_source_status read_mesen(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    const char* format = "Mesen2";
    constexpr size_t largest_body = 10000000;  // Mesen2's own bound
    constexpr size_t largest_screenshot = 2000000;
    if (size < 15)
        return fail(fault, state_truncated, format, size, 15);
    uint32_t emulator = le32(data + 3);
    uint32_t file_format = le32(data + 7);
    if (file_format < 3 || file_format > 4)
        return fail_version(fault, format, number_text(file_format), "3 e 4");
    uint32_t console = le32(data + 11);
    if (console != 0) {
        const char* name = mesen_console(console);
        return fail(fault, state_other_console, name ? name : number_text(console));
    }
    size_t at = 15;
    if (size - at < 20)
        return fail(fault, state_truncated, format, size, at + 20);
    // The screenshot's length is the last of five 4-byte fields, so its data begins 20 bytes on.
    size_t shot = le32(data + at + 16);
    if (shot > largest_screenshot || shot > size - at - 20)
        return fail(fault, source_block_past_end, "screenshot", at, shot, size);
    // Each skip is made after its length was checked against the bytes left, which keeps size - at
    // from wrapping. A 1000-byte screenshot moves at from 15 to 1035, and an 8-byte name then
    // moves it to 1047, where the compression flag is.
    at += 20 + shot;
    if (size - at < 4)
        return fail(fault, state_truncated, format, size, at + 4);
    size_t name_length = le32(data + at);
    if (name_length > size - at - 4)
        return fail(fault, source_block_past_end, "rom", at, name_length, size);
    at += 4 + name_length;
    if (size - at < 1)
        return fail(fault, state_truncated, format, size, at + 1);
    std::vector<uint8_t> inflated;
    const uint8_t* body = data + at + 1;
    size_t body_size = size - at - 1;
    if (data[at] == 1) {
        if (body_size < 8)
            return fail(fault, state_truncated, format, size, at + 9);
        size_t raw = le32(body), packed = le32(body + 4);
        if (raw >= largest_body)
            return fail(fault, inflate_too_large, format, largest_body);
        if (packed > body_size - 8)
            return fail(fault, source_block_past_end, "body", at + 1, packed, size);
        size_t consumed = 0;
        inflated.reserve(raw);
        // The declared raw size serves as the limit. A longer stream stops at the probe and a
        // shorter one fails the size comparison below, so what passes has exactly raw bytes.
        inflate_outcome outcome = inflate_stream(body + 8, packed, 15, raw, inflated, consumed);
        if (outcome != inflate_whole || inflated.size() != raw)
            return fail(fault, outcome == inflated_truncated ? inflate_truncated : inflate_damaged, format);
        // From here body may point into the local vector inflated. That holds because take_cgram
        // copies the words before this method returns.
        body = inflated.data();
        body_size = inflated.size();
    } else if (data[at] != 0) {
        return fail(fault, state_damaged, format, at);
    }
    // k and the offsets reported below count from the start of the body, not of the file.
    size_t k = 0;
    while (k < body_size) {
        size_t key_start = k;
        while (k < body_size && body[k] >= 0x21 && body[k] <= 0x7E)
            ++k;
        // The end test must come first, as body[k] would otherwise be read past the end. An empty
        // key is refused, as is one holding a space or a control byte.
        if (k == body_size || body[k] != 0 || k == key_start)
            return fail(fault, state_damaged, format, key_start);
        std::string key(reinterpret_cast<const char*>(body + key_start), k - key_start);
        ++k;
        if (body_size - k < 4)
            return fail(fault, source_block_past_end, key, key_start, 4, body_size);
        size_t length = le32(body + k);
        k += 4;
        if (length > body_size - k)
            return fail(fault, source_block_past_end, key, key_start, length, body_size);
        if (key == "ppu.cgram") {
            if (length != cgram_bytes)
                return fail(fault, state_damaged, format, key_start);
            out.kind = source_mesen;
            // The version is packed one part per byte with the major number on top: 0x00020101
            // reads as 2.1.1.
            out.version = "Mesen2 " + number_text(emulator >> 16) + "." + number_text((emulator >> 8) & 0xFF) + "." +
                          number_text(emulator & 0xFF);
            return take_cgram(body + k, false, format, out, fault);
        }
        k += length;
    }
    return fail_missing(fault, format, "ppu.cgram");
}

// ZSNES: a 28-byte header, the CGRAM at 0x618 in every version.
palette_source_status read_zsnes(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    const char* format = "ZSNES";
    constexpr size_t cgram = 0x618;
    if (size < 28)
        return fail(fault, state_truncated, format, size, 28);
    // The magic is 23 characters long, so the version text starts right behind it, followed by a
    // 0x1A byte.
    std::string version(reinterpret_cast<const char*>(data + 23), 3);
    if ((version != "0.6" && version != "143") || data[26] != 0x1A)
        return fail_version(fault, format, shown_bytes(data + 23, 4, 4), "0.6 e 143");
    // The CGRAM ends at 1560 + 512, so at least 2072 bytes are needed.
    if (size < cgram + cgram_bytes)
        return fail(fault, state_truncated, format, size, cgram + cgram_bytes);
    out.kind = source_zsnes;
    out.version = "ZSNES " + version;
    return take_cgram(data + cgram, false, format, out, fault);
}

bool is_gzip(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 0x1F && data[1] == 0x8B; }
bool is_rzip(const uint8_t* data, size_t size) { return starts_with(data, size, "#RZIPv") && size >= 7; }

bool is_emulator_state(const uint8_t* data, size_t size)
{
    // Keep these signatures in step with the choice of reader in read_savestate. \"#!snes9x:\" is
    // listed although no reader takes it, so that such a state gets a version fault instead of
    // passing as some other kind of file.
    return starts_with(data, size, "#!s9xsnp:") || starts_with(data, size, "#!snes9x:") ||
           starts_with(data, size, "BST1") || (starts_with(data, size, "MSS") && size >= 15) ||
           starts_with(data, size, "ZSNES Save State File V");
}

void add_wrapping(std::string& wrapping, const char* name)
{
    if (!wrapping.empty())
        wrapping += " + ";
    wrapping += name;
}

}  // namespace

// Looks at the outermost signature alone: a gzip of anything at all gives true, and read_savestate
// finds out what is inside.
bool starts_as_savestate(const uint8_t* data, size_t size)
{
    return is_gzip(data, size) || is_rzip(data, size) || starts_with(data, size, "RASTATE") ||
           is_emulator_state(data, size);
}

palette_source_status read_savestate(const uint8_t* data, size_t size, palette_colours& out, palette_fault& fault)
{
    // data may point into current while a layer is being inflated, so the output has to go to the
    // other buffer.
    std::vector<uint8_t> current, next;
    std::string wrapping;
    // Each pass removes one layer, so wrappers may come in any order. After four, a further
    // wrapper reaches the choice of reader below, matches nothing there and is reported as an
    // unknown format.
    for (int depth = 0; depth < deepest_wrapping; ++depth) {
        palette_source_status status = palette_source_ok;
        if (is_gzip(data, size)) {
            next.clear();
            status = inflate_gzip(data, size, next, fault);
            add_wrapping(wrapping, "gzip");
        } else if (is_rzip(data, size)) {
            next.clear();
            status = inflate_rzip(data, size, next, fault);
            add_wrapping(wrapping, "RZIP");
        } else if (starts_with(data, size, "RASTATE")) {
            if (unwrap_rastate(data, size, fault) != palette_source_ok)
                return fault.status;
            add_wrapping(wrapping, "RASTATE");
            // Skips the swap below: data still points into the caller's bytes or into current, and
            // next holds nothing new.
            continue;
        } else {
            break;
        }
        if (status != palette_source_ok)
            return status;
        // The inflated layer becomes current; swapping next with an empty temporary then frees the
        // layer before it, which clear would not do. data and size must be reset afterwards, as
        // they still refer to the old layer.
        current.swap(next);
        std::vector<uint8_t>().swap(next);
        data = current.data();
        size = current.size();
    }
    // The readers set kind and version before take_cgram can fail. Filling a local and moving it
    // at the end leaves the caller's out untouched on any failure.
    palette_colours read;
    palette_source_status status;
    if (starts_with(data, size, "#!s9xsnp:"))
        status = read_snes9x(data, size, read, fault);
    else if (starts_with(data, size, "#!snes9x:"))
        status = fail_version(fault, "Snes9x", "anterior à 1.52 (#!snes9x)", "6 a 14");
    else if (starts_with(data, size, "BST1"))
        status = read_bsnes(data, size, read, fault);
    else if (starts_with(data, size, "MSS") && size >= 15)
        status = read_mesen(data, size, read, fault);
    else if (starts_with(data, size, "ZSNES Save State File V"))
        status = read_zsnes(data, size, read, fault);
    else
        status = fail(fault, state_unknown_format, shown_bytes(data, size, 16));
    if (status != palette_source_ok)
        return status;
    // Names the layers from the outermost inwards, such as \"gzip + RASTATE\"; empty for a state
    // that had none.
    read.wrapping = wrapping;
    out = std::move(read);
    return palette_source_ok;
}

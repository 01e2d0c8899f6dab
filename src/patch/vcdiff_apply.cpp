// VCDIFF applying: the header, then window after window, each decoded into
// the result in place from its three sections (data, instructions,
// addresses) through the default code table and the address cache.
#include <zlib.h>

#include <array>
#include <cstring>
#include <new>

#include "patch/vcdiff.h"
#include "patch/vcdiff_sections.h"

namespace {

// The header's indicator bits (xdelta3 adds the application header), the
// window's (xdelta3 adds the Adler-32) and the delta's (compressed sections).
constexpr uint8_t header_secondary = 0x01;
constexpr uint8_t header_code_table = 0x02;
constexpr uint8_t header_application = 0x04;
// A window names at most one segment, so read_window_head refuses the source and target bits
// together. With neither set the window copies only from itself.
constexpr uint8_t window_source = 0x01;
constexpr uint8_t window_target = 0x02;
constexpr uint8_t window_adler32 = 0x04;
// These bits follow the order in which the three sections lie in the patch; apply_vcdiff_patch
// pairs them with the sections by index.
constexpr uint8_t delta_data_compressed = 0x01;
constexpr uint8_t delta_instructions_compressed = 0x02;
constexpr uint8_t delta_addresses_compressed = 0x04;

enum instruction_type : uint8_t { noop = 0, add = 1, run = 2, copy = 3 };

// One instruction of a code table entry. The mode counts only for copy; add and run leave it 0.
struct half_code {
    uint8_t type = noop;
    uint8_t size = 0;  // 0: the size follows in the instructions
    uint8_t mode = 0;
};

// What one opcode byte stands for: up to two instructions, performed first then second. A single
// instruction leaves second as noop, which run_all skips.
struct code_entry {
    half_code first;
    half_code second;
};

// The slots fix the meaning of the nine copy modes: 0 is an absolute address, 1 a distance back
// from the current position, 2 to 5 are the near slots and 6 to 8 the same slots.
constexpr int near_slots = 4;
constexpr int same_slots = 3;

// The default code table: RUN; ADD of 0 and 1-17; COPY of 0 and 4-18 in each
// of the nine modes; ADD 1-4 then COPY 4-6 (modes 0-5) or COPY 4 (modes 6-8);
// COPY 4 then ADD 1.
std::array<code_entry, 256> default_code_table()
{
    // The index is the opcode itself, so the order of the loops below is part of the format. They
    // fill the table exactly: 1 + 18 + 9 * 16 + 6 * 4 * 3 + 3 * 4 + 9 = 256 entries.
    std::array<code_entry, 256> table{};
    size_t i = 0;
    table[i++] = {{run, 0, 0}, {}};
    for (uint8_t size = 0; size <= 17; ++size)
        table[i++] = {{add, size, 0}, {}};
    // Each mode takes 16 entries from index 19 on, the first with its size in the instructions.
    // Mode 2 thus starts at 19 + 2 * 16 = 51, and its copy of 4 bytes is opcode 52.
    for (uint8_t mode = 0; mode < 9; ++mode) {
        table[i++] = {{copy, 0, mode}, {}};
        for (uint8_t size = 4; size <= 18; ++size)
            table[i++] = {{copy, size, mode}, {}};
    }
    for (uint8_t mode = 0; mode < 6; ++mode)
        for (uint8_t add_size = 1; add_size <= 4; ++add_size)
            for (uint8_t copy_size = 4; copy_size <= 6; ++copy_size)
                table[i++] = {{add, add_size, 0}, {copy, copy_size, mode}};
    for (uint8_t mode = 6; mode < 9; ++mode)
        for (uint8_t add_size = 1; add_size <= 4; ++add_size)
            table[i++] = {{add, add_size, 0}, {copy, 4, mode}};
    for (uint8_t mode = 0; mode < 9; ++mode)
        table[i++] = {{copy, 4, mode}, {add, 1, 0}};
    return table;
}

// Built on the first call and shared by every window after that; a static local is initialised
// once even when threads race for it.
const std::array<code_entry, 256>& code_table()
{
    static const std::array<code_entry, 256> table = default_code_table();
    return table;
}

// The recently copied addresses, which later copies can name in fewer bytes. It starts as zeros
// for each window, and patch and decoder must update it in step, or every later cached address
// shifts.
struct address_cache {
    std::array<uint64_t, near_slots> near{};
    std::array<uint64_t, same_slots * 256> same{};
    size_t next_near = 0;

    // The near slots are overwritten in turn, oldest first. The same slot is picked by the address
    // modulo 768: address 1000 goes to slot 232, where mode 6 with the byte 232 finds it until
    // another address with that remainder replaces it.
    void update(uint64_t address)
    {
        near[next_near] = address;
        next_near = (next_near + 1) % near_slots;
        same[static_cast<size_t>(address % (same_slots * 256))] = address;
    }
};

// A reading cursor over bytes owned elsewhere, either the patch or a decompression buffer.
// Position must not pass size, or left() would wrap around to a huge number.
struct section {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t position = 0;
    size_t left() const { return size - position; }
};

// One window's decoding into out[0, window_size), copying from segment
// (the source's or the result's bytes the window names).
struct window_decoder {
    // Null when the window names no segment; segment_size is then 0, so no address falls inside it
    // and the pointer is not read.
    const uint8_t* segment;
    uint64_t segment_size;
    uint8_t* out;
    size_t window_size;
    section data;
    section instructions;
    section addresses;
    address_cache cache;
    // Bytes of the window written so far. It stays at or below window_size, which the subtraction
    // in perform relies on.
    size_t here = 0;

    // Decodes a copy's start in one address space: the segment first, the window right after it.
    // With a segment of 100 bytes, address 105 is byte 5 of the window, valid once here is at
    // least 6.
    bool address(uint8_t mode, uint64_t& result)
    {
        uint64_t here_address = segment_size + here;
        if (mode >= 2 + near_slots) {
            if (addresses.left() < 1)
                return false;
            // A same mode takes a single raw byte, not a number: mode 7 with byte 10 reads slot (7
            // - 2 - 4) * 256 + 10 = 266.
            size_t slot = static_cast<size_t>(mode - 2 - near_slots) * 256 + addresses.bytes[addresses.position++];
            result = cache.same[slot];
        } else {
            uint64_t value = 0;
            if (!read_vcdiff_number(addresses.bytes, addresses.size, addresses.position, value))
                return false;
            if (mode == 0) {
                result = value;
            } else if (mode == 1) {
                // Keeps the subtraction from wrapping. A distance of 0 passes here but gives
                // here_address itself, which the check at the end refuses.
                if (value > here_address)
                    return false;
                result = here_address - value;
            } else {
                uint64_t base = cache.near[mode - 2];
                // A wrapped sum could come out small and pass the range check below as a valid
                // address.
                if (value > UINT64_MAX - base)
                    return false;
                result = base + value;
            }
        }
        if (result >= here_address)
            return false;  // a copy may start only in what exists already
        // Addresses of every mode enter the cache, also those that came from it, since the cached
        // modes depend on the full sequence of copies.
        cache.update(result);
        return true;
    }

    // Performs one instruction at here and moves here past it. Each case checks its input before
    // touching the output; on false the whole window is given up, so half-consumed sections do not
    // matter.
    bool perform(const half_code& half)
    {
        uint64_t size = half.size;
        // A table size of 0 means the size comes next in the instructions. That number may itself
        // be 0: such a run still consumes its data byte, and such a copy still consumes an address
        // and updates the cache.
        if (size == 0 && !read_vcdiff_number(instructions.bytes, instructions.size, instructions.position, size))
            return false;
        // Compared with the room left rather than by adding to here, as a 64-bit size from the
        // patch could overflow the sum.
        if (size > window_size - here)
            return false;
        size_t n = static_cast<size_t>(size);
        uint8_t* to = out + here;
        switch (half.type) {
        case add:
            if (n > data.left())
                return false;
            if (n > 0)  // an empty window has no buffer to write to
                std::memcpy(to, data.bytes + data.position, n);
            data.position += n;
            break;
        case run:
            if (data.left() < 1)
                return false;
            if (n > 0)
                std::memset(to, data.bytes[data.position], n);
            ++data.position;
            break;
        default: {
            uint64_t from = 0;
            if (!address(half.mode, from))
                return false;
            size_t done = 0;
            if (from < segment_size) {
                // From the segment; a copy may run on into the window itself.
                uint64_t in_segment = segment_size - from;
                // A copy may straddle the border. With a segment of 100 bytes, from 95 and size
                // 10, five bytes come from the segment and the other five from the window's bytes
                // 0 to 4.
                done = static_cast<size_t>(in_segment < size ? in_segment : size);
                if (done > 0)
                    std::memcpy(to, segment + from, done);
                from = segment_size;
            }
            // The offset in the window where the rest is read: 0 when the copy ran over the
            // segment's end, otherwise the decoded address less the segment.
            size_t t = static_cast<size_t>(from - segment_size);
            if (done < n) {
                // memcpy is allowed only when all the bytes to read lie before here. A copy of 5
                // from two bytes back, after "ab", reads its own output and gives "ababa", which
                // needs the loop.
                if (t + (n - done) <= here) {
                    std::memcpy(to + done, out + t, n - done);
                } else {
                    // Overlapping what it writes: byte by byte makes the runs.
                    for (size_t i = done; i < n; ++i)
                        to[i] = out[t + (i - done)];
                }
            }
            break;
        }
        }
        here += n;
        return true;
    }

    // Decodes the whole window, opcode by opcode, until the instructions run out.
    bool run_all()
    {
        const std::array<code_entry, 256>& table = code_table();
        while (instructions.left() > 0) {
            // The opcode is consumed before its halves are performed, because a size that follows
            // in the instructions is read from the same cursor.
            const code_entry& entry = table[instructions.bytes[instructions.position++]];
            if (entry.first.type != noop && !perform(entry.first))
                return false;
            if (entry.second.type != noop && !perform(entry.second))
                return false;
        }
        // Success needs an exact fit: the window is full and no data or addresses are left over. A
        // short window would otherwise leave its tail as the zeros from the resize.
        return here == window_size && data.left() == 0 && addresses.left() == 0;
    }
};

// zlib takes the length as uInt, which can be narrower than size_t, so larger windows go in steps
// of 1 GiB. The first call fetches the starting value, which is also the result for an empty
// window.
uint32_t adler32_of(const uint8_t* bytes, size_t count)
{
    uLong sum = adler32(0L, Z_NULL, 0);
    while (count > 0) {
        uInt step = count > 0x40000000u ? 0x40000000u : static_cast<uInt>(count);
        sum = adler32(sum, bytes, step);
        bytes += step;
        count -= step;
    }
    return static_cast<uint32_t>(sum);
}

// A window's numbers as the patch stores them, so the three section sizes are compressed sizes
// where a section is compressed. Fields the indicator leaves out stay 0.
struct window_head {
    uint8_t indicator = 0;
    uint8_t delta_indicator = 0;
    uint64_t segment_size = 0;
    uint64_t segment_position = 0;
    uint64_t window_size = 0;
    uint64_t data_size = 0;
    uint64_t instructions_size = 0;
    uint64_t addresses_size = 0;
    uint32_t adler = 0;
};

// The file's header up to the first window.
vcdiff_status read_header(const uint8_t* patch, size_t size, size_t& position, vcdiff_details& details)
{
    // Five bytes are the least: the magic, a version byte of 0 and the indicator.
    if (size < 5 || std::memcmp(patch, vcdiff_magic, 3) != 0 || patch[3] != 0)
        return vcdiff_status::bad_header;
    uint8_t indicator = patch[4];
    // An unknown bit may announce fields of unknown length, after which nothing could be located.
    if (indicator & ~(header_secondary | header_code_table | header_application))
        return vcdiff_status::bad_header;
    position = 5;
    if (indicator & header_secondary) {
        if (position >= size)
            return vcdiff_status::bad_header;
        // The optional fields come in a fixed order, so the compressor's number is already in
        // details when a custom code table is refused.
        details.compressor_id = patch[position++];
    }
    if (indicator & header_code_table)
        return vcdiff_status::custom_code_table;
    if (indicator & header_application) {
        uint64_t length = 0;
        // The number is read first, leaving position at or below size, so the subtraction cannot
        // wrap.
        if (!read_vcdiff_number(patch, size, position, length) || length > size - position)
            return vcdiff_status::bad_header;
        try {
            details.application_header.assign(reinterpret_cast<const char*>(patch + position),
                                              static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            return vcdiff_status::no_memory;
        }
        position += static_cast<size_t>(length);
    }
    // At least one byte must follow the header, which lets the callers' loops read a first window
    // indicator.
    return position < size ? vcdiff_status::applied : vcdiff_status::bad_header;
}

// A window's numbers, checked against the patch, the source and what the
// windows before it wrote (written); position ends at its data section.
vcdiff_status read_window_head(const uint8_t* patch, size_t size, size_t& position, uint64_t source_size,
                               uint64_t written, window_head& w, vcdiff_details& details)
{
    // Needs position below size on entry; both callers' loops ensure it.
    w.indicator = patch[position++];
    if (w.indicator & ~(window_source | window_target | window_adler32) ||
        (w.indicator & window_source && w.indicator & window_target))
        return vcdiff_status::bad_window;
    if (w.indicator & (window_source | window_target)) {
        if (!read_vcdiff_number(patch, size, position, w.segment_size) ||
            !read_vcdiff_number(patch, size, position, w.segment_position))
            return vcdiff_status::bad_window;
        // Copies from the target read what earlier windows wrote.
        uint64_t available = w.indicator & window_source ? source_size : written;
        // Two steps instead of a sum that could overflow: with 100 bytes available and a position
        // of 90, a size of 11 exceeds the 10 left and is refused.
        if (w.segment_position > available || w.segment_size > available - w.segment_position)
            return vcdiff_status::window_past_source;
        if (w.indicator & window_source && w.segment_position + w.segment_size > details.source_read_end)
            details.source_read_end = w.segment_position + w.segment_size;
    }
    uint64_t delta_size = 0;
    if (!read_vcdiff_number(patch, size, position, delta_size) || delta_size > size - position)
        return vcdiff_status::bad_window;
    // From here on reads stop at the end of this window's delta, so a damaged number cannot run
    // into the next window.
    size_t delta_end = position + static_cast<size_t>(delta_size);
    // The second test makes sure that a byte is left for the delta indicator.
    if (!read_vcdiff_number(patch, delta_end, position, w.window_size) || position >= delta_end)
        return vcdiff_status::bad_window;
    w.delta_indicator = patch[position++];
    if (w.delta_indicator & ~(delta_data_compressed | delta_instructions_compressed | delta_addresses_compressed) ||
        !read_vcdiff_number(patch, delta_end, position, w.data_size) ||
        !read_vcdiff_number(patch, delta_end, position, w.instructions_size) ||
        !read_vcdiff_number(patch, delta_end, position, w.addresses_size))
        return vcdiff_status::bad_window;
    if (w.delta_indicator != 0)
        details.sections_compressed = true;
    if (w.indicator & window_adler32) {
        if (delta_end - position < 4)
            return vcdiff_status::bad_window;
        // The checksum is stored most significant byte first.
        w.adler = static_cast<uint32_t>(patch[position]) << 24 | static_cast<uint32_t>(patch[position + 1]) << 16 |
                  static_cast<uint32_t>(patch[position + 2]) << 8 | patch[position + 3];
        position += 4;
    } else {
        details.every_window_checked = false;
    }
    // The sections must fill the rest of the delta exactly: with 30 bytes of room, 10 of data and
    // 15 of instructions, the addresses must be 5. Each comparison guards the subtraction in the
    // next, and the three sizes can later be added without overflow.
    size_t room = delta_end - position;
    if (w.data_size > room || w.instructions_size > room - w.data_size ||
        w.addresses_size != room - w.data_size - w.instructions_size)
        return vcdiff_status::bad_window;
    return vcdiff_status::applied;
}

}  // namespace

const char* vcdiff_compressor_name(uint8_t id)
{
    switch (id) {
    case vcdiff_compressor_djw:
        return "djw";
    case vcdiff_compressor_lzma:
        return "lzma";
    case vcdiff_compressor_fgk:
        return "fgk";
    default:
        return nullptr;
    }
}

// Splits the value into 7-bit digits from the low end, then writes them in reverse. 300 is 2 * 128
// + 44 and becomes 0x82 0x2C; 0 still gives one byte. Ten digits hold any 64-bit value.
void append_vcdiff_number(std::vector<uint8_t>& out, uint64_t value)
{
    uint8_t digits[10];
    size_t count = 0;
    do {
        digits[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(static_cast<uint8_t>(digits[--count] | 0x80));
    out.push_back(digits[0]);
}

// On failure value keeps what it had, but position may already have moved, so callers give up
// rather than retry.
bool read_vcdiff_number(const uint8_t* bytes, size_t end, size_t& position, uint64_t& value)
{
    uint64_t result = 0;
    for (;;) {
        if (position >= end)
            return false;
        uint8_t x = bytes[position++];
        // Tested before the shift, which would push any of the top seven bits out unnoticed.
        // Leading zero digits pass, as they leave the result at 0.
        if (result > (UINT64_MAX >> 7))
            return false;
        result = (result << 7) | (x & 0x7Fu);
        if (!(x & 0x80)) {
            value = result;
            return true;
        }
    }
}

vcdiff_status apply_vcdiff_patch(const uint8_t* patch, size_t size, const uint8_t* source, size_t source_size,
                                 uint64_t largest_result, std::vector<uint8_t>& target, vcdiff_details& details)
{
    target.clear();
    details = vcdiff_details{};
    size_t position = 0;
    vcdiff_status header = read_header(patch, size, position, details);
    if (header != vcdiff_status::applied)
        return header;
    // Both outlive the loop: a section's LZMA stream continues from one window to the next, so the
    // windows must be decompressed in order and none skipped. The buffers back the section cursors
    // while a window is decoded.
    std::vector<uint8_t> unpacked[3];
    lzma_sections compressed;
    // Only the result is dropped; details keeps the window's number and place for the caller's
    // message.
    auto refuse = [&target](vcdiff_status status) {
        target.clear();
        target.shrink_to_fit();
        return status;
    };
    while (position < size) {
        details.window_at = position;
        window_head w;
        vcdiff_status head = read_window_head(patch, size, position, source_size, target.size(), w, details);
        if (head != vcdiff_status::applied)
            return refuse(head);
        // The result so far never exceeds largest_result, as each window passes this test before
        // it is added, so the subtraction cannot wrap.
        if (w.window_size > largest_result - target.size())
            return refuse(vcdiff_status::result_too_large);
        uint8_t window_indicator = w.indicator;
        uint8_t delta_indicator = w.delta_indicator;
        uint64_t window_size = w.window_size;
        uint64_t segment_size = w.segment_size;
        uint64_t segment_position = w.segment_position;
        const uint8_t* segment = window_indicator & window_source ? source + segment_position : nullptr;
        bool checked = (window_indicator & window_adler32) != 0;
        uint32_t expected_adler = w.adler;
        const uint64_t sizes[3] = {w.data_size, w.instructions_size, w.addresses_size};
        section sections[3];
        const uint8_t flags[3] = {delta_data_compressed, delta_instructions_compressed, delta_addresses_compressed};
        for (int s = 0; s < 3; ++s) {
            size_t length = static_cast<size_t>(sizes[s]);
            sections[s] = {patch + position, length, 0};
            if (delta_indicator & flags[s]) {
                // A compressed section without any compressor in the header contradicts itself and
                // counts as a bad window; a named compressor other than LZMA is one to report.
                if (details.compressor_id != vcdiff_compressor_lzma)
                    return refuse(details.compressor_id == 0 ? vcdiff_status::bad_window
                                                             : vcdiff_status::needs_compressor);
                // The data are at most the window's bytes (each ADD byte and
                // each RUN's byte makes one at least); instructions and
                // addresses a few bytes per byte of the window. More is a
                // decompression bomb.
                uint64_t most = s == 0 ? window_size : window_size * 4 + 4096;
                section_status unpacked_status =
                    compressed.decompress(static_cast<size_t>(s), patch + position, length, most, unpacked[s]);
                if (unpacked_status == section_status::no_memory)
                    return refuse(vcdiff_status::no_memory);
                if (unpacked_status != section_status::done)
                    return refuse(vcdiff_status::bad_compressed_section);
                sections[s] = {unpacked[s].data(), unpacked[s].size(), 0};
            }
            // Moves by the stored length, not the unpacked one. After the third section it stands
            // at the next window.
            position += length;
        }

        size_t start = target.size();
        try {
            // The resize may move the whole result, so every pointer into target is taken after it
            // and holds until the next window.
            target.resize(start + static_cast<size_t>(window_size));
        } catch (const std::bad_alloc&) {
            return refuse(vcdiff_status::no_memory);
        }
        // The segment ends at or before start, since it was checked against the size before this
        // window; decoding does not overwrite it.
        if (window_indicator & window_target)
            segment = target.data() + segment_position;
        // Filled in the order of the members. The empty braces give each window a new address
        // cache, and here starts at 0.
        window_decoder decoder{segment, segment_size, target.data() + start, static_cast<size_t>(window_size),
                               sections[0], sections[1], sections[2], {}, 0};
        if (!decoder.run_all())
            return refuse(vcdiff_status::bad_instruction);
        if (checked) {
            uint32_t found = adler32_of(target.data() + start, static_cast<size_t>(window_size));
            if (found != expected_adler) {
                details.expected_adler = expected_adler;
                details.found_adler = found;
                return refuse(vcdiff_status::window_checksum_wrong);
            }
        }
        // Counted only once the window is decoded and its checksum, if any, agrees; on a refusal
        // it is therefore the index of the window at fault.
        ++details.window;
        ++details.windows;
    }
    // xdelta3 writes a window even for an empty result: none at all means
    // the patch was cut after its header.
    if (details.windows == 0)
        return vcdiff_status::bad_header;
    return vcdiff_status::applied;
}

// Reads only the heads and steps over the sections, so a patch accepted here can still fail in
// applying, for instance for its compressor, an instruction or a checksum.
vcdiff_status describe_vcdiff_patch(const uint8_t* patch, size_t size, vcdiff_details& details,
                                    uint64_t& target_size)
{
    details = vcdiff_details{};
    target_size = 0;
    size_t position = 0;
    vcdiff_status header = read_header(patch, size, position, details);
    if (header != vcdiff_status::applied)
        return header;
    while (position < size) {
        details.window_at = position;
        // Fresh for each window, so a segment or checksum from the one before does not linger.
        window_head w;
        // Without the source, its end is not known: every segment fits.
        vcdiff_status head = read_window_head(patch, size, position, UINT64_MAX, UINT64_MAX, w, details);
        if (head != vcdiff_status::applied)
            return head;
        // Sizes here come straight from the patch with no limit from the caller, so the sum itself
        // has to be guarded.
        if (w.window_size > UINT64_MAX - target_size)
            return vcdiff_status::bad_window;
        target_size += w.window_size;
        // Lands on the next window's indicator; read_window_head has checked that these sizes end
        // exactly at the delta's end.
        position += static_cast<size_t>(w.data_size + w.instructions_size + w.addresses_size);
        ++details.window;
        ++details.windows;
    }
    return vcdiff_status::applied;
}

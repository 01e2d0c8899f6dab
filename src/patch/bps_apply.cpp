// BPS applied with every check before the caller writes anything.
#include <cstring>
#include <new>

#include "patch/bps_format.h"
#include "patch/checksums.h"
#include "patch/patch.h"

namespace {

// The caller must have four readable bytes. Each is widened before its shift, as a top byte of
// 0x80 or more would overflow a signed int.
uint32_t read_le32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

// Reads seven bits a byte, lowest first, until a byte with its top bit set. Each further byte also
// adds its own place value, so two-byte numbers start at 128 and not at 0: the bytes 0x00 0x81
// give 0 + 128 + 128 = 256. On failure value is untouched, but position may have moved.
bool read_bps_number(const uint8_t* bytes, size_t end, size_t& position, uint64_t& value)
{
    uint64_t data = 0;
    uint64_t shift = 1;
    for (;;) {
        if (position >= end)
            return false;
        uint8_t x = bytes[position++];
        uint64_t low = x & 0x7Fu;
        // Overflow is tested by division before multiplying; the zero test keeps that from
        // dividing by zero.
        if (low != 0 && shift > UINT64_MAX / low)
            return false;
        uint64_t part = low * shift;
        if (data > UINT64_MAX - part)
            return false;
        data += part;
        if (x & 0x80) {
            value = data;
            return true;
        }
        // Ends any number that runs past ten bytes, even if all its bits are zero.
        if (shift > (UINT64_MAX >> 7))
            return false;
        shift <<= 7;
        if (data > UINT64_MAX - shift)
            return false;
        data += shift;
    }
}

// Every failure leaves target empty, while details keeps what was learnt up to that point. source
// must not point into target, which is cleared before source is read.
patch_apply_status apply_bps_patch(const uint8_t* patch, size_t size, const uint8_t* source, size_t source_size,
                                   std::vector<uint8_t>& target, patch_apply_details& details)
{
    target.clear();
    details.format = patch_bps;
    // Too short to hold its own CRC32 is cut as much as a wrong one.
    if (size < bps_smallest_patch || crc32_of(patch, size - 4) != read_le32(patch + size - 4))
        return patch_checksum_wrong;
    // Numbers and actions must end here. The source's CRC32 comes first in the footer, then the
    // result's, and the patch's own in the last four bytes.
    size_t footer = size - bps_footer_size;
    size_t position = bps_magic_size;
    uint64_t expected_source = 0;
    uint64_t target_size = 0;
    uint64_t metadata = 0;
    details.action_at = position;
    // The numbers are read in this order as each moves position on. position is at most footer
    // afterwards, so the subtraction cannot wrap.
    if (!read_bps_number(patch, footer, position, expected_source) ||
        !read_bps_number(patch, footer, position, target_size) ||
        !read_bps_number(patch, footer, position, metadata) || metadata > footer - position)
        return patch_bad_action;
    position += static_cast<size_t>(metadata);
    details.expected_source_size = expected_source;
    details.found_source_size = source_size;
    details.expected_source_crc = read_le32(patch + footer);
    details.expected_target_crc = read_le32(patch + footer + 4);
    details.found_source_crc = crc32_of(source, source_size);
    if (expected_source != source_size || details.found_source_crc != details.expected_source_crc) {
        // The patch's own result given as its source: the patch is on already.
        if (source_size == target_size && details.found_source_crc == details.expected_target_crc)
            return patch_already_applied;
        return patch_other_source;
    }
    // The size comes from the patch itself, so it is limited before any memory is asked for.
    if (target_size > largest_patch_result)
        return patch_result_too_large;
    try {
        // The full size is allocated at once, so the out pointer stays valid through all the
        // actions.
        target.assign(static_cast<size_t>(target_size), 0);
    } catch (const std::bad_alloc&) {
        return patch_apply_no_memory;
    }
    uint8_t* out = target.data();
    size_t written = 0;
    uint64_t source_cursor = 0;
    uint64_t target_cursor = 0;
    auto bad_action = [&target]() {
        target.clear();
        target.shrink_to_fit();
        return patch_bad_action;
    };
    while (position < footer) {
        details.action_at = position;
        uint64_t command = 0;
        if (!read_bps_number(patch, footer, position, command))
            return bad_action();
        // The low two bits choose the action and the rest is the length less one: 13 gives action
        // 1 and length 4. No action is empty.
        uint64_t length = (command >> 2) + 1;
        // written never passes target_size, so this cannot wrap, and it bounds the writes of every
        // action below.
        if (length > target_size - written)
            return bad_action();
        size_t n = static_cast<size_t>(length);
        switch (command & 3) {
        case source_read:
            // This action reads the source at the offset being written and moves neither cursor.
            if (written + n > source_size)
                return bad_action();
            std::memcpy(out + written, source + written, n);
            break;
        case target_read:
            if (n > footer - position)
                return bad_action();
            std::memcpy(out + written, patch + position, n);
            // The literal bytes lie within the action stream, so the next command starts after
            // them.
            position += n;
            break;
        default: {
            bool from_source = (command & 3) == source_copy;
            uint64_t move = 0;
            if (!read_bps_number(patch, footer, position, move))
                return bad_action();
            // A reference, so that the move lasts: each cursor carries over to the next copy of
            // its own kind.
            uint64_t& cursor = from_source ? source_cursor : target_cursor;
            // The lowest bit is the sign: 6 moves forward 3, 7 moves back 3.
            uint64_t distance = move >> 1;
            if (move & 1) {
                if (distance > cursor)
                    return bad_action();
                cursor -= distance;
            } else {
                if (distance > UINT64_MAX - cursor)
                    return bad_action();
                cursor += distance;
            }
            if (from_source) {
                if (cursor > source_size || n > source_size - cursor)
                    return bad_action();
                std::memcpy(out + written, source + cursor, n);
            } else {
                // Only the start must already be written, not the whole run. With cursor one
                // before written and a length of 5, the last byte is repeated five times.
                if (cursor >= written)
                    return bad_action();
                // Byte by byte: the copy may read what it is writing.
                const uint8_t* from = out + cursor;
                uint8_t* to = out + written;
                for (size_t i = 0; i < n; ++i)
                    to[i] = from[i];
            }
            // The next move of this cursor counts from the end of the run just copied.
            cursor += n;
            break;
        }
        }
        written += n;
    }
    // The actions end before the result is whole.
    details.action_at = footer;
    if (written != target_size)
        return bad_action();
    details.found_target_crc = crc32_of(out, written);
    // Well-formed actions can still build the wrong bytes, so the result is dropped unless its
    // CRC32 agrees.
    if (details.found_target_crc != details.expected_target_crc) {
        target.clear();
        return patch_result_mismatch;
    }
    return patch_applied;
}

// IPS: records of what differs, runs as run-length records, the truncation
// extension for a shorter result.
#include <algorithm>
#include <cstring>
#include <new>

#include "patch/patch.h"

namespace {

// A record's length and a run's count are 16-bit fields, so longer stretches are split.
constexpr size_t ips_record_most = 0xFFFF;

// Writes IPS records for stretches of the target. region decides between run and literal; those
// two split at the field size and keep each record's offset from reading as "EOF". Numbers are
// written highest byte first.
struct ips_writer {
    const uint8_t* target;
    std::vector<uint8_t>& out;

    void put24(size_t value)
    {
        out.push_back(static_cast<uint8_t>(value >> 16));
        out.push_back(static_cast<uint8_t>(value >> 8));
        out.push_back(static_cast<uint8_t>(value));
    }
    void put16(size_t value)
    {
        out.push_back(static_cast<uint8_t>(value >> 8));
        out.push_back(static_cast<uint8_t>(value));
    }

    // Literal bytes of the target. A record's offset may not read as "EOF":
    // such a record starts one byte earlier.
    void literal(size_t offset, size_t length)
    {
        while (length > 0) {
            // Tested for every piece, as a split can also land on this offset. The extra byte in
            // front is the target's own, so writing it again changes nothing.
            if (offset == ips_eof_offset) {
                --offset;
                ++length;
            }
            size_t n = std::min(length, ips_record_most);
            put24(offset);
            put16(n);
            out.insert(out.end(), target + offset, target + offset + n);
            offset += n;
            length -= n;
        }
    }

    void run(size_t offset, size_t count)
    {
        while (count > 0) {
            // A run cannot start a byte earlier, where the value may differ. Two literal bytes
            // from the offset before cover this one, and the run goes on after it.
            if (offset == ips_eof_offset) {
                literal(offset - 1, 2);
                ++offset;
                --count;
                continue;
            }
            size_t n = std::min(count, ips_record_most);
            put24(offset);
            // A length of 0 marks a run record; the count and the single value follow.
            put16(0);
            put16(n);
            out.push_back(target[offset]);
            offset += n;
            count -= n;
        }
    }

    size_t run_length(size_t at, size_t end) const
    {
        size_t r = at + 1;
        while (r < end && target[r] == target[at])
            ++r;
        return r - at;
    }

    // One stretch of differing bytes: runs long enough to pay for their own
    // record (8 bytes, and 5 more for the literal record they split) as run
    // records, the rest as literal records.
    void region(size_t start, size_t end)
    {
        size_t q = start;
        while (q < end) {
            size_t first_run = run_length(q, end);
            // A run at the front needs no literal record split for it, so it pays from 9 bytes on,
            // one more than its own 8.
            if (first_run > 8) {
                run(q, first_run);
                q += first_run;
                continue;
            }
            size_t t = q;
            while (t < end) {
                size_t r = run_length(t, end);
                // A run in the middle must beat 8 + 5 = 13 bytes, because another literal record
                // follows it. One that reaches the end has none after it and needs only 9.
                if (t > q && (t + r == end ? r > 8 : r > 13))
                    break;
                t += r;
            }
            // Stops short of the run found, which the next round meets at its front and writes as
            // a run record.
            literal(q, t - q);
            q = t;
        }
    }
};

}  // namespace

patch_make_status make_ips_patch(const uint8_t* source, size_t source_size, const uint8_t* target,
                                 size_t target_size, std::vector<uint8_t>& patch)
{
    patch.clear();
    // Offsets and the truncation length are 24-bit.
    if (target_size > ips_largest_result || (target_size < source_size && target_size > 0xFFFFFF))
        return patch_make_ips_too_large;
    try {
        const uint8_t magic[] = {'P', 'A', 'T', 'C', 'H'};
        patch.insert(patch.end(), magic, magic + 5);
        ips_writer writer{target, patch};
        // Every byte past the source's end is written, so that the result
        // reaches its size on every patcher.
        auto differs = [&](size_t i) { return i >= source_size || source[i] != target[i]; };
        size_t i = 0;
        while (i < target_size) {
            if (!differs(i)) {
                ++i;
                continue;
            }
            size_t start = i;
            size_t end = i;
            // Joins differences that lie close together. Bytes 10 and 13 differing with 11 and 12
            // equal make one stretch, as 2 spare bytes cost less than a second 5-byte header; a
            // gap of 5 ends it.
            for (;;) {
                while (end < target_size && differs(end))
                    ++end;
                // A gap shorter than a record's header is cheaper inside the record.
                size_t next = end;
                while (next < target_size && next - end < 5 && !differs(next))
                    ++next;
                // The scan may also have stopped at the target's end or at a gap of 5. Only a real
                // difference extends the stretch, so equal bytes at the end are not written.
                if (next < target_size && next - end < 5 && differs(next))
                    end = next;
                else
                    break;
            }
            writer.region(start, end);
            i = end;
        }
        const uint8_t eof[] = {'E', 'O', 'F'};
        patch.insert(patch.end(), eof, eof + 3);
        // Only a shorter result needs the length after "EOF"; a longer one gets its size from the
        // records.
        if (target_size < source_size)
            writer.put24(target_size);
        return patch_made;
    } catch (const std::bad_alloc&) {
        patch.clear();
        return patch_make_no_memory;
    }
}

patch_apply_status apply_ips_patch(const uint8_t* patch, size_t size, const uint8_t* source, size_t source_size,
                                   std::vector<uint8_t>& target, patch_apply_details& details)
{
    details.format = patch_ips;
    target.clear();
    if (source_size > largest_patch_result)
        return patch_result_too_large;
    auto big_endian_at = [patch](size_t at, int bytes) {
        size_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | patch[at + static_cast<size_t>(i)];
        return value;
    };
    // IPS records no checksum, but a patch whose every record leaves the
    // source as it was has been applied to it before (our maker never writes
    // a record for bytes that are equal).
    auto finished = [&]() {
        if (size > 8 && target.size() == source_size &&
            (source_size == 0 || std::memcmp(target.data(), source, source_size) == 0)) {
            target.clear();
            return patch_already_applied;
        }
        return patch_applied;
    };
    try {
        target.assign(source, source + source_size);
        size_t position = 5;
        for (;;) {
            details.action_at = position;
            if (size - position < 3)
                break;  // no "EOF"
            if (std::memcmp(patch + position, "EOF", 3) == 0) {
                position += 3;
                if (size - position == 3) {
                    // A truncation only shortens, as the usual patchers take it:
                    // a length past the result adds no bytes.
                    const size_t truncated = big_endian_at(position, 3);
                    if (truncated < target.size())
                        target.resize(truncated);
                    return finished();
                }
                if (size == position)
                    return finished();
                break;
            }
            if (size - position < 5)
                break;
            size_t offset = big_endian_at(position, 3);
            size_t length = big_endian_at(position + 3, 2);
            position += 5;
            if (length == 0) {
                if (size - position < 3)
                    break;
                size_t count = big_endian_at(position, 2);
                uint8_t value = patch[position + 2];
                position += 3;
                if (count == 0)
                    break;
                if (target.size() < offset + count)
                    target.resize(offset + count, 0);
                std::memset(target.data() + offset, value, count);
            } else {
                if (size - position < length)
                    break;
                if (target.size() < offset + length)
                    target.resize(offset + length, 0);
                std::memcpy(target.data() + offset, patch + position, length);
                position += length;
            }
        }
    } catch (const std::bad_alloc&) {
        target.clear();
        return patch_apply_no_memory;
    }
    target.clear();
    target.shrink_to_fit();
    return patch_bad_action;
}

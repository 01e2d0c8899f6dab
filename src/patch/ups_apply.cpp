// UPS applying, with the checks BPS applying has: the patch's own CRC32
// before anything else, the source's size and CRC32, every hunk inside the
// patch and the sizes, and the result's CRC32.
#include <algorithm>
#include <cstring>
#include <new>

#include "patch/checksums.h"
#include "patch/patch.h"
#include "patch/ups.h"

namespace {

uint32_t read_le32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

bool read_ups_footer(const uint8_t* patch, size_t size, ups_details& details)
{
    if (size < ups_smallest_patch || crc32_of(patch, size - 4) != read_le32(patch + size - 4))
        return false;
    size_t footer = size - 12;
    size_t position = 4;
    if (!read_bps_number(patch, footer, position, details.expected_source_size) ||
        !read_bps_number(patch, footer, position, details.target_size))
        return false;
    details.expected_source_crc = read_le32(patch + footer);
    details.expected_target_crc = read_le32(patch + footer + 4);
    return true;
}

ups_status apply_ups_patch(const uint8_t* patch, size_t size, const uint8_t* source, size_t source_size,
                           uint64_t largest_result, std::vector<uint8_t>& target, ups_details& details)
{
    target.clear();
    details = ups_details{};
    if (size < ups_smallest_patch || crc32_of(patch, size - 4) != read_le32(patch + size - 4))
        return ups_status::checksum_wrong;
    size_t footer = size - 12;
    size_t position = 4;
    if (!read_bps_number(patch, footer, position, details.expected_source_size) ||
        !read_bps_number(patch, footer, position, details.target_size))
        return ups_status::bad_hunk;
    details.found_source_size = source_size;
    details.expected_source_crc = read_le32(patch + footer);
    details.expected_target_crc = read_le32(patch + footer + 4);
    details.found_source_crc = crc32_of(source, source_size);
    if (details.expected_source_size != source_size || details.found_source_crc != details.expected_source_crc) {
        // The format is symmetric, but a ROM that already is the result is
        // more likely a mistake than a wish to undo the patch: say so.
        if (details.target_size == source_size && details.found_source_crc == details.expected_target_crc)
            return ups_status::already_applied;
        return ups_status::other_source;
    }
    uint64_t target_size = details.target_size;
    if (target_size > largest_result)
        return ups_status::result_too_large;
    // A patch made over the longer of the two sizes may XOR bytes past the
    // target's end (then cut off), never past both.
    size_t span = static_cast<size_t>(std::max<uint64_t>(target_size, source_size));
    try {
        target.assign(span, 0);
    } catch (const std::bad_alloc&) {
        return ups_status::no_memory;
    }
    if (source_size != 0)  // an empty source may come as a null pointer
        std::memcpy(target.data(), source, source_size);
    uint8_t* out = target.data();
    size_t at = 0;
    auto bad = [&](size_t hunk) {
        details.hunk_at = hunk;
        target.clear();
        target.shrink_to_fit();
        return ups_status::bad_hunk;
    };
    while (position < footer) {
        size_t hunk = position;
        uint64_t skip = 0;
        if (!read_bps_number(patch, footer, position, skip) || skip > span || at > span - skip)
            return bad(hunk);
        at += static_cast<size_t>(skip);
        // XOR bytes up to the zero that ends the hunk, which must come before the footer.
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(patch + position, 0, footer - position));
        if (!end)
            return bad(hunk);
        size_t count = static_cast<size_t>(end - (patch + position));
        if (count > span - at)
            return bad(hunk);
        for (size_t i = 0; i < count; ++i)
            out[at + i] ^= patch[position + i];
        at += count + 1;  // the zero stands for one byte that stays as it is
        position += count + 1;
    }
    target.resize(static_cast<size_t>(target_size));
    details.found_target_crc = crc32_of(target.data(), target.size());
    if (details.found_target_crc != details.expected_target_crc) {
        target.clear();
        target.shrink_to_fit();
        return ups_status::result_mismatch;
    }
    return ups_status::applied;
}

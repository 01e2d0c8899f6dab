/*
 * Reads the facts a patch states about itself, and rewrites the metadata of a BPS. describe_patch
 * picks the format by its magic and hands the bytes to one reader per format, which fills the
 * caller's patch_description as it goes, so after a damaged verdict some fields may already be
 * set. BPS and UPS keep their numbers at the front and three CRC32s at the back; IPS has to be
 * walked record by record, and VCDIFF is left to describe_vcdiff_patch. set_bps_metadata shares
 * the BPS header reader, which tells it which bytes to carry over.
 */
#include "patch/patch_description.h"

#include <cstring>
#include <new>

#include "patch/checksums.h"
#include "patch/patch_formats.h"
#include "patch/ups.h"
#include "patch/vcdiff.h"

namespace {

constexpr size_t bps_footer = 12;
// Magic, three numbers of at least one byte each (source size, target size, metadata size) and the
// footer: 19 bytes.
constexpr size_t bps_smallest = 4 + 3 + bps_footer;

// The bytes are widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int. 78 56 34 12 gives 0x12345678.
uint32_t le32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void put_le32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// count bytes (at most 4) as one big-endian number, as IPS writes its offsets and lengths.
uint32_t read_big_endian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    // The first byte ends up highest: 45 4F 46 gives 0x454F46, which is ips_eof_offset.
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// The header of a BPS: where the metadata lies and where the actions start.
bool read_bps_header(const uint8_t* patch, size_t size, patch_description& d, size_t& metadata_at,
                     size_t& actions_at)
{
    if (size < bps_smallest)
        return false;
    // Needs the size check above, or the subtraction would wrap. As the end passed to
    // read_bps_number, it keeps the numbers from running into the CRC32s.
    const size_t footer = size - bps_footer;
    size_t position = 4;
    uint64_t metadata_size = 0;
    // The numbers must be read in this order, as each call moves position on. Comparing with what
    // is left before the footer, rather than adding to position, cannot overflow and makes the
    // cast below lossless. In a 19-byte patch footer is 7 and position ends at 7, so only an empty
    // metadata field passes.
    if (!read_bps_number(patch, footer, position, d.source_size) ||
        !read_bps_number(patch, footer, position, d.target_size) ||
        !read_bps_number(patch, footer, position, metadata_size) || metadata_size > footer - position)
        return false;
    metadata_at = position;
    actions_at = position + static_cast<size_t>(metadata_size);
    d.source_crc = le32(patch + footer);
    d.target_crc = le32(patch + footer + 4);
    d.patch_crc_recorded = le32(patch + footer + 8);
    // Computed but not compared here: a mismatch does not fail the read, and the caller sees both
    // values.
    d.patch_crc_found = crc32_of(patch, size - 4);
    return true;
}

patch_describe_status describe_ips(const uint8_t* patch, size_t size, patch_description& d)
{
    // Past "PATCH", which the magic check has already found, so size is at least 5. Each step
    // below checks what is left before moving on; position never passes size and the subtractions
    // cannot wrap.
    size_t position = 5;
    for (;;) {
        if (size - position < 3)
            return patch_describe_damaged;
        uint32_t offset = read_big_endian(patch + position, 3);
        position += 3;
        if (offset == ips_eof_offset)
            break;
        if (size - position < 2)
            return patch_describe_damaged;
        uint32_t length = read_big_endian(patch + position, 2);
        position += 2;
        // A zero length marks a run: a two-byte count and the one byte to repeat. Three bytes are
        // consumed, but the count is what the record writes. Offset 0x100 with count 0x20 ends at
        // 0x120.
        if (length == 0) {
            if (size - position < 3)
                return patch_describe_damaged;
            length = read_big_endian(patch + position, 2);
            position += 3;
        } else {
            if (size - position < length)
                return patch_describe_damaged;
            position += length;
        }
        ++d.records;
        // Records need not come in ascending order, so the furthest end is kept rather than the
        // last one.
        if (offset + static_cast<uint64_t>(length) > d.written_end)
            d.written_end = offset + static_cast<uint64_t>(length);
    }
    // One or two stray bytes after "EOF" are ignored, and so is whatever follows the three-byte
    // length.
    if (size - position >= 3) {
        d.truncates = true;
        d.truncated_size = read_big_endian(patch + position, 3);
    }
    return patch_described;
}

// UPS: two sizes after the magic, then the hunks, then the BPS footer.
patch_describe_status describe_ups(const uint8_t* patch, size_t size, patch_description& d)
{
    if (size < ups_smallest_patch)
        return patch_describe_damaged;
    // The hunks between the two sizes and the footer are not looked at, so a faulty hunk goes
    // unnoticed here.
    const size_t footer = size - bps_footer;
    size_t position = 4;
    if (!read_bps_number(patch, footer, position, d.source_size) ||
        !read_bps_number(patch, footer, position, d.target_size))
        return patch_describe_damaged;
    d.source_crc = le32(patch + footer);
    d.target_crc = le32(patch + footer + 4);
    d.patch_crc_recorded = le32(patch + footer + 8);
    d.patch_crc_found = crc32_of(patch, size - 4);
    return patch_described;
}

patch_describe_status describe_vcdiff(const uint8_t* patch, size_t size, patch_description& d)
{
    vcdiff_details details;
    try {
        vcdiff_status status = describe_vcdiff_patch(patch, size, details, d.target_size);
        // A code table of its own is read no further, but it is no damage.
        if (status != vcdiff_status::applied && status != vcdiff_status::custom_code_table)
            return patch_describe_damaged;
        d.application_header = details.application_header;
    } catch (const std::bad_alloc&) {
        return patch_describe_damaged;
    }
    d.windows = details.windows;
    d.source_read_end = details.source_read_end;
    d.compressor_id = details.compressor_id;
    d.sections_compressed = details.sections_compressed;
    d.every_window_checked = details.every_window_checked;
    return patch_described;
}

}  // namespace

patch_describe_status describe_patch(const uint8_t* patch, size_t size, patch_description& d)
{
    // Clears what an earlier call left, because the readers set only their own format's fields and
    // describe_ips counts up from zero.
    d = patch_description{};
    const patch_format_row* row = patch_format_of_magic(patch, size);
    if (row == nullptr)
        return patch_describe_not_a_patch;
    d.format = row->format;
    // No default: a new format's enumerator must be handled here.
    switch (d.format) {
    case patch_ips:
        return describe_ips(patch, size, d);
    case patch_ups:
        return describe_ups(patch, size, d);
    case patch_vcdiff:
        return describe_vcdiff(patch, size, d);
    case patch_bps:
        break;
    }
    size_t metadata_at = 0;
    size_t actions_at = 0;
    if (!read_bps_header(patch, size, d, metadata_at, actions_at))
        return patch_describe_damaged;
    try {
        // Copied by length, so a zero byte inside the metadata does not cut it short.
        d.metadata.assign(reinterpret_cast<const char*>(patch + metadata_at), actions_at - metadata_at);
    } catch (const std::bad_alloc&) {
        return patch_describe_damaged;
    }
    return patch_described;
}

bps_metadata_status set_bps_metadata(const std::vector<uint8_t>& patch, const std::string& metadata,
                                     std::vector<uint8_t>& out)
{
    patch_description d;
    size_t metadata_at = 0;
    size_t actions_at = 0;
    const patch_format_row* row = patch_format_of_magic(patch.data(), patch.size());
    // The null test must come first, as the next one reads through row.
    if (row == nullptr || row->format != patch_bps ||
        !read_bps_header(patch.data(), patch.size(), d, metadata_at, actions_at))
        return bps_metadata_not_bps;
    try {
        std::vector<uint8_t> made;
        // The ten spare bytes leave room for the metadata's size taking more bytes than the old
        // one did.
        made.reserve(patch.size() + metadata.size() + 10);
        // The magic byte by byte: GCC's optimiser warns, wrongly, of a range insert here.
        for (size_t i = 0; i < 4; ++i)
            made.push_back(patch[i]);
        append_bps_number(made, d.source_size);
        append_bps_number(made, d.target_size);
        append_bps_number(made, metadata.size());
        made.insert(made.end(), metadata.begin(), metadata.end());
        // The actions move as they are: they address source and target, not positions in the
        // patch, so a longer or shorter metadata field does not disturb them.
        made.insert(made.end(), patch.begin() + static_cast<std::ptrdiff_t>(actions_at),
                    patch.end() - static_cast<std::ptrdiff_t>(bps_footer));
        put_le32(made, d.source_crc);
        put_le32(made, d.target_crc);
        // Must come last: the patch's CRC32 covers everything before it, including the two CRC32s
        // just appended.
        put_le32(made, crc32_of(made.data(), made.size()));
        // The only change to out, made once nothing more can fail. By then patch has been fully
        // read, so both may be the same vector.
        out.swap(made);
        return bps_metadata_set;
    } catch (const std::bad_alloc&) {
        return bps_metadata_no_memory;
    }
}

/*
 * Works out which bytes of a ROM image the table's packed graphics occupy and which bytes of the
 * data area remain free. Each table record is read and its stream decoded to find where it ends;
 * the resulting extents are sorted, equal ones merged, and the rest of the area is what neither
 * they nor the protected ranges cover. The project call first reads data.xml and the ROM, and the
 * catalogue call copies that map into its own structures. Extents are image offsets with the end
 * excluded, while records and pointers are SNES addresses.
 */
#include "workflows/rom_jobs/rom_space.h"

#include <algorithm>
#include <new>

#include "base/messages.h"
#include "codec/lz.h"
#include "rom/internal_header.h"
#include "rom/snes_rom.h"
#include "workflows/common/common_texts.h"
#include "workflows/rom_jobs/insert_plan.h"
#include "workflows/rom_jobs/rom_jobs.h"
#include "workflows/rom_jobs/rom_jobs_texts.h"

// Finds a stream's length by decoding it, since the record gives only the unpacked size. The
// extent is at least one byte long on every path, including an unreadable record and a pointer
// outside the image.
table_stream read_table_stream(const uint8_t* image, size_t image_size, int k)
{
    lz_unpacked unpacked;
    table_stream s;
    const uint64_t at = graphics_record_offset(static_cast<uint64_t>(k));
    s.record = graphics_record_address(static_cast<uint64_t>(k));
    graphics_record record;
    if (!read_graphics_record(image, image_size, at, record)) {
        // Without a readable record there is no pointer to follow, so the extent marks the
        // record's own offset.
        s.extent = {at, at + 1};
        return s;
    }
    s.pointer = record.pointer;
    s.declared = record.declared;
    const uint64_t start = hirom_to_offset(s.pointer);
    s.extent = {start, start + 1};
    // Must come before the decode: past this point image_size - start cannot wrap and image +
    // start lies inside the buffer.
    if (start >= image_size)
        return s;
    // A damaged stream still holds what the decoder read of it: that much stays taken.
    s.decodes = lz_decode(image + start, image_size - start, s.declared, unpacked) == 0;
    // A stream at 0x1000 that consumed 0x30 bytes ends at 0x1030; one that consumed nothing still
    // takes one byte.
    s.extent.end = start + std::max<uint64_t>(1, static_cast<uint64_t>(unpacked.consumed));
    return s;
}

std::vector<table_stream> read_table_streams(const uint8_t* image, size_t image_size)
{
    std::vector<table_stream> streams;
    streams.reserve(graphics_table_records);
    for (int k = 0; k < graphics_table_records; ++k)
        streams.push_back(read_table_stream(image, image_size, k));
    return streams;
}

// Sweeps a cursor over the taken ranges, which may overlap and come in any order because the copy
// is sorted here. With area 100 to 200 and taken 90-110, 105-120 and 150-160, it returns 120-150
// and 160-200.
std::vector<byte_range> free_extents(const byte_range& area, std::vector<byte_range> taken)
{
    std::sort(taken.begin(), taken.end(),
              [](const byte_range& a, const byte_range& b) { return a.begin < b.begin; });
    std::vector<byte_range> free;
    uint64_t at = area.begin;
    for (const byte_range& t : taken) {
        // A range nested in an earlier one ends behind the cursor; without this skip the cursor
        // would move back and report taken bytes as free.
        if (t.end <= at)
            continue;
        if (t.begin >= area.end)
            break;
        if (t.begin > at)
            free.push_back({at, t.begin});
        at = t.end;
    }
    if (at < area.end)
        free.push_back({at, area.end});
    return free;
}

byte_range data_area(uint64_t position, uint64_t maximum)
{
    // Both ends are clamped, so a position at or past the limit gives an empty area. The image's
    // size plays no part, so the area may run past the end of the image.
    const uint64_t reach = hirom_space_end;
    uint64_t begin = std::min<uint64_t>(position, reach);
    return {begin, std::min<uint64_t>(position + maximum, reach)};
}

namespace {

// Bytes of the union of extents (sorted by begin) inside limit.
uint64_t covered_bytes(const std::vector<byte_range>& sorted, const byte_range& limit)
{
    uint64_t total = 0;
    uint64_t at = limit.begin;
    for (const byte_range& e : sorted) {
        // Starting no earlier than the cursor counts shared bytes once: 0-10 and 5-15 give 10 + 5
        // = 15.
        uint64_t begin = std::max(e.begin, at);
        uint64_t end = std::min(e.end, limit.end);
        if (end > begin) {
            total += end - begin;
            at = end;
        }
    }
    return total;
}

}  // namespace

rom_space_map map_rom_space(const uint8_t* image, size_t image_size, uint64_t position, uint64_t maximum)
{
    rom_space_map map;
    map.image_size = image_size;
    map.area = data_area(position, maximum);
    std::vector<table_stream> table = read_table_streams(image, image_size);
    // Copied before the sort, so records stay in table order.
    map.records = table;
    // Ordering by begin and then end puts equal extents side by side, which the merge below
    // depends on, and leaves taken sorted as covered_bytes requires.
    std::stable_sort(table.begin(), table.end(), [](const table_stream& a, const table_stream& b) {
        return a.extent.begin != b.extent.begin ? a.extent.begin < b.extent.begin : a.extent.end < b.extent.end;
    });
    std::vector<byte_range> taken;
    for (const table_stream& s : table) {
        // Only identical extents merge. Two records with one start but different ends remain
        // separate streams.
        if (!map.streams.empty() && map.streams.back().extent.begin == s.extent.begin &&
            map.streams.back().extent.end == s.extent.end) {
            map.streams.back().records.push_back(s.record);
            continue;
        }
        map.streams.push_back({s.extent, {s.record}, s.decodes});
        taken.push_back(s.extent);
    }
    for (space_stream& s : map.streams)
        std::sort(s.records.begin(), s.records.end());
    map.image_stream_bytes = covered_bytes(taken, {0, UINT64_MAX});
    map.area_stream_bytes = covered_bytes(taken, map.area);

    const std::vector<byte_range> reserved(std::begin(protected_ranges), std::end(protected_ranges));
    std::vector<byte_range> reserved_free = free_extents(map.area, reserved);
    uint64_t area_open = 0;
    for (const byte_range& e : reserved_free)
        area_open += e.size();
    // Subtracting what stays open counts overlapping protected ranges once and ignores their parts
    // outside the area.
    map.area_reserved_bytes = map.area.size() - area_open;

    // This breaks the order of taken, so the covered_bytes calls have to come first; free_extents
    // sorts its own copy.
    taken.insert(taken.end(), reserved.begin(), reserved.end());
    map.free = free_extents(map.area, taken);
    for (const byte_range& e : map.free)
        map.area_free_bytes += e.size();
    return map;
}

namespace {

// Reads data.xml and the ROM it names, checked as insertion checks them, and
// maps the ROM (no memory: std::bad_alloc, which the caller turns into the message).
int read_and_map_project(const insert_settings_record& settings, project_space_report& report,
                         bool position_explicit, bool maximum_explicit)
{
    // Goes in with the caller's values and comes back with the ones in effect, which are copied to
    // the report before the ROM is opened.
    project_reading reading;
    reading.max_compressed_size = settings.max_compressed_size;
    reading.compressed_data_position = settings.compressed_data_position;
    reading.position_explicit = position_explicit;
    reading.maximum_explicit = maximum_explicit;
    if (read_insertion_project(project_file_name, reading) != 0)
        return 1;
    report.rom_path = reading.rom_path;
    report.position = reading.compressed_data_position;
    report.maximum = reading.max_compressed_size;
    report.position_from_project = reading.position_from_file;
    report.maximum_from_project = reading.maximum_from_file;
    rom_file rom;
    if (read_rom_file(reading.rom_path, rom) != 0 || check_rom_title(reading.rom_path, rom) != 0)
        return 1;
    uint32_t first_outside = 0;
    if (!graphics_table_inside(rom.image_size(), first_outside))
        return report_failure(text_table_outside, first_outside);
    report.map = map_rom_space(rom.image(), rom.image_size(), report.position, report.maximum);
    return 0;
}

}  // namespace

int map_project_space(const insert_settings_record& settings, project_space_report& report, bool position_explicit,
                      bool maximum_explicit)
{
    // Clears what an earlier call left, so a reused report never mixes two projects.
    report = project_space_report{};
    try {
        return read_and_map_project(settings, report, position_explicit, maximum_explicit);
    } catch (const std::bad_alloc&) {
        return report_failure(text_no_memory);
    }
}

catalogue_space catalogue_space_of_project()
{
    catalogue_space space;
    project_space_report report;
    if (map_project_space(insert_settings_record{}, report) != 0) {
        // The failure's message becomes the reason stored in the result, and known is set only on
        // the success path.
        space.unavailable = take_pending_message();
        return space;
    }
    const rom_space_map& map = report.map;
    space.known = true;
    space.image_size = map.image_size;
    space.area = {map.area.begin, map.area.end};
    // The flag is inverted here: the catalogue records whether a stream is damaged, not whether it
    // decodes.
    for (const space_stream& s : map.streams)
        space.streams.push_back({{s.extent.begin, s.extent.end}, s.records, !s.decodes});
    for (const byte_range& e : map.free)
        space.free.push_back({e.begin, e.end});
    for (const table_stream& r : map.records)
        space.records.push_back({r.record, r.pointer, static_cast<uint32_t>(r.extent.end - r.extent.begin), r.decodes});
    space.area_stream_bytes = map.area_stream_bytes;
    space.area_free_bytes = map.area_free_bytes;
    return space;
}

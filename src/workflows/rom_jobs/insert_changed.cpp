#include "workflows/rom_jobs/insert_changed.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/messages.h"
#include "codec/lz.h"
#include "rom/internal_header.h"
#include "rom/snes_rom.h"
#include "workflows/common/common_texts.h"
#include "workflows/rom_jobs/insert_plan.h"
#include "workflows/rom_jobs/rom_jobs_texts.h"
#include "workflows/rom_jobs/rom_space.h"

namespace {

constexpr size_t none = static_cast<size_t>(-1);

struct listed_graphic {
    const project_entry* entry = nullptr;
    std::vector<uint8_t> file;
    uint64_t record_offset = 0;
    uint32_t pointer = 0;
    uint16_t declared = 0;          // the size the game reads (with resize, the file's length)
    uint16_t record_declared = 0;   // the record's size field as the ROM holds it, for the report
    byte_range old_extent;   // what the decoder reads from its pointer now
    bool old_decodes = false;
    bool unchanged = false;
    bool resized = false;      // the record's size field becomes the file's length (declared holds it)
    size_t block = none;       // the stream it points to afterwards
};

// One stream of the new image: one the image holds (kept where it is, or moved
// whole when room must be made), or a new one.
struct stream_block {
    bool existing = false;
    byte_range old_extent;       // existing: where it lies now
    std::vector<uint8_t> bytes;    // new: the packed stream; existing: its bytes, once it moves
    uint64_t size = 0;
    bool pinned = false;           // existing: never moves (a record the plan does not rewrite uses it,
                                   // it lies outside the area, or overlaps another stream)
    bool placed = false;
    bool in_place = false;         // new: over the old stream of one of its graphics
    uint64_t begin = 0;            // its place in the new image, once placed
    std::vector<size_t> graphics;  // listed graphics that point to it afterwards, data.xml's order
    byte_range place() const { return {begin, begin + size}; }
    // New, or moved: its bytes go to its place in the new image.
    bool needs_writing() const { return placed && (!existing || begin != old_extent.begin); }
};

// Decodes the stream at offset of an image; false when outside or damaged.
bool decode_at(const std::vector<uint8_t>& image, size_t shift, uint64_t offset, uint16_t declared,
               lz_unpacked& out)
{
    const size_t size = image.size() - shift;
    if (offset >= size) {
        out.bytes.clear();
        out.consumed = 0;
        return false;
    }
    return lz_decode(image.data() + shift + offset, static_cast<size_t>(size - offset), declared, out) == 0;
}

bool overlaps_any(const byte_range& e, const std::vector<byte_range>& taken)
{
    for (const byte_range& t : taken)
        if (ranges_overlap(e, t))
            return true;
    return false;
}

// Puts each block of order into free (taken from it), best fit or first fit.
// Returns the first block that finds no room, or none.
size_t place_blocks(std::vector<stream_block>& blocks, const std::vector<size_t>& order,
                    std::vector<byte_range>& free, bool best_fit)
{
    for (size_t b : order) {
        stream_block& block = blocks[b];
        size_t chosen = none;
        for (size_t i = 0; i < free.size(); ++i) {
            if (free[i].size() < block.size)
                continue;
            if (chosen == none || (best_fit && free[i].size() < free[chosen].size()))
                chosen = i;
            if (!best_fit)
                break;
        }
        if (chosen == none)
            return b;
        block.placed = true;
        block.begin = free[chosen].begin;
        free[chosen].begin += block.size;
        if (free[chosen].size() == 0)
            free.erase(free.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    return none;
}

uint64_t total_size(const std::vector<byte_range>& extents)
{
    uint64_t total = 0;
    for (const byte_range& e : extents)
        total += e.size();
    return total;
}

struct changed_plan {
    std::vector<listed_graphic> graphics;
    std::vector<stream_block> blocks;
    std::vector<byte_range> fixed;  // never written: table, header and vectors, the listed records
};

// Reads every listed graphic's file and what its record's stream decodes to.
int read_listed(const project_reading& reading, const rom_file& rom, changed_plan& plan)
{
    plan.graphics.resize(reading.entries.size());
    lz_unpacked unpacked;
    for (size_t i = 0; i < plan.graphics.size(); ++i) {
        listed_graphic& g = plan.graphics[i];
        g.entry = &reading.entries[i];
        if (read_graphic_to_pack(graphic_file_path(g.entry->pointer_text), g.file) != 0)
            return 1;
        g.record_offset = hirom_to_offset(g.entry->address);
        graphics_record record;  // inside the image: the layout check came first
        read_graphics_record(rom.image(), rom.image_size(), g.record_offset, record);
        g.pointer = record.pointer;
        g.declared = record.declared;
        g.record_declared = record.declared;
        const uint64_t start = hirom_to_offset(g.pointer);
        g.old_decodes = decode_at(rom.bytes, rom.header_shift, start, g.declared, unpacked);
        g.old_extent = {start, start + std::max<uint64_t>(1, static_cast<uint64_t>(unpacked.consumed))};
        g.unchanged = g.old_decodes && unpacked.bytes == g.file;
        plan.fixed.push_back({g.record_offset, g.record_offset + graphics_record_size});
    }
    return 0;
}

// Every stream that stays in use: those of the records that are not listed,
// and of the unchanged graphics. Streams are blocks by their extent, so
// records that share one share its block.
void keep_used_streams(const rom_file& rom, const byte_range& area, changed_plan& plan)
{
    std::vector<int> listed_at(graphics_table_records, -1);
    for (size_t i = 0; i < plan.graphics.size(); ++i) {
        uint64_t at = plan.graphics[i].record_offset;
        if (at >= graphics_table_range.begin && at < graphics_table_range.end)
            listed_at[(at - graphics_table_range.begin) / graphics_record_size] = static_cast<int>(i);
    }
    std::map<std::pair<uint64_t, uint64_t>, size_t> block_at;
    auto keep = [&](const byte_range& e, bool pinned, size_t graphic) {
        auto found = block_at.find({e.begin, e.end});
        size_t b = found != block_at.end() ? found->second : plan.blocks.size();
        if (b == plan.blocks.size()) {
            stream_block block;
            block.existing = true;
            block.old_extent = e;
            block.size = e.size();
            block.placed = true;
            block.begin = e.begin;
            plan.blocks.push_back(block);
            block_at[{e.begin, e.end}] = b;
        }
        stream_block& block = plan.blocks[b];
        block.pinned = block.pinned || pinned || e.begin < area.begin || e.end > area.end;
        if (graphic != none) {
            block.graphics.push_back(graphic);
            plan.graphics[graphic].block = b;
        }
    };
    for (int k = 0; k < graphics_table_records; ++k) {
        int g = listed_at[static_cast<size_t>(k)];
        if (g < 0)
            keep(read_table_stream(rom.image(), rom.image_size(), k).extent, true, none);
        else if (plan.graphics[static_cast<size_t>(g)].unchanged)
            keep(plan.graphics[static_cast<size_t>(g)].old_extent, false, static_cast<size_t>(g));
    }
    for (size_t i = 0; i < plan.graphics.size(); ++i) {
        const listed_graphic& g = plan.graphics[i];
        if (g.unchanged && g.block == none)
            keep(g.old_extent, false, i);
    }
    // Streams that overlap without being the same stay where they are.
    std::vector<size_t> by_address(plan.blocks.size());
    for (size_t b = 0; b < by_address.size(); ++b)
        by_address[b] = b;
    std::sort(by_address.begin(), by_address.end(), [&](size_t a, size_t b) {
        return plan.blocks[a].old_extent.begin < plan.blocks[b].old_extent.begin;
    });
    size_t reach = none;
    for (size_t b : by_address) {
        stream_block& block = plan.blocks[b];
        if (reach != none && block.old_extent.begin < plan.blocks[reach].old_extent.end) {
            block.pinned = true;
            plan.blocks[reach].pinned = true;
        }
        if (reach == none || block.old_extent.end > plan.blocks[reach].old_extent.end)
            reach = b;
    }
}

// A changed graphic's length against its record, as a full insertion checks
// it: the game must see the whole file. With resize the record takes the
// file's length. Returns 0, or 1 with the failure reported.
int check_changed_lengths(bool resize, changed_plan& plan, insert_report& out)
{
    for (listed_graphic& g : plan.graphics) {
        if (g.unchanged)
            continue;
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(g.file.size(), UINT32_MAX));
        if (check_graphic_length(graphic_file_path(g.entry->pointer_text), n, g.entry->address, g.declared, resize,
                                 g.resized, out) != 0)
            return 1;
        if (g.resized)
            g.declared = static_cast<uint16_t>(n);
    }
    return 0;
}

// A new stream for every changed graphic, or, with share, the stream of an
// identical graphic (kept or new).
int pack_changed(const rom_file& rom, const insert_options& options, changed_plan& plan)
{
    lz_encoder encoder;
    encoder.method = options.method;
    std::map<std::vector<uint8_t>, size_t> kept_by_file;  // an unchanged graphic by its bytes
    std::map<std::vector<uint8_t>, size_t> new_by_file;   // a new stream by its graphic's bytes
    if (options.share_identical)
        for (size_t i = 0; i < plan.graphics.size(); ++i)
            if (plan.graphics[i].unchanged)
                kept_by_file.emplace(plan.graphics[i].file, i);
    lz_unpacked unpacked;
    for (size_t i = 0; i < plan.graphics.size(); ++i) {
        listed_graphic& g = plan.graphics[i];
        if (g.unchanged)
            continue;
        if (options.share_identical) {
            auto kept = kept_by_file.find(g.file);
            // The kept stream must also decode to the file with this record's own size.
            if (kept != kept_by_file.end()) {
                size_t b = plan.graphics[kept->second].block;
                if (decode_at(rom.bytes, rom.header_shift, plan.blocks[b].old_extent.begin, g.declared, unpacked) &&
                    unpacked.bytes == g.file) {
                    g.block = b;
                    plan.blocks[b].graphics.push_back(i);
                    continue;
                }
            }
            auto packed = new_by_file.find(g.file);
            if (packed != new_by_file.end()) {
                g.block = packed->second;
                plan.blocks[g.block].graphics.push_back(i);
                continue;
            }
        }
        if (lz_compress(encoder, g.file.data(), g.file.size()) != 0)
            return report_failure(text_graphic_empty, graphic_file_path(g.entry->pointer_text).c_str());
        stream_block block;
        block.bytes.assign(encoder.output.begin(), encoder.output.begin() + encoder.packed_size);
        block.size = block.bytes.size();
        block.graphics.push_back(i);
        g.block = plan.blocks.size();
        plan.blocks.push_back(std::move(block));
        if (options.share_identical)
            new_by_file.emplace(g.file, g.block);
    }
    return 0;
}

// Everything placed now, with the parts never written.
std::vector<byte_range> taken_extents(const changed_plan& plan)
{
    std::vector<byte_range> taken = plan.fixed;
    for (const stream_block& block : plan.blocks)
        if (block.placed)
            taken.push_back(block.place());
    return taken;
}

// A new stream goes over the old stream of one of its graphics when it fits
// there and nothing that stays, nor a new stream placed so, overlaps it.
void place_in_own_streams(changed_plan& plan)
{
    for (stream_block& block : plan.blocks) {
        if (block.existing)
            continue;
        for (size_t gi : block.graphics) {
            const listed_graphic& g = plan.graphics[gi];
            if (!g.old_decodes || block.size > g.old_extent.size())
                continue;
            byte_range place{g.old_extent.begin, g.old_extent.begin + block.size};
            if (overlaps_any(place, taken_extents(plan)))
                continue;
            block.placed = true;
            block.in_place = true;
            block.begin = place.begin;
            break;
        }
    }
}

// The new streams that still have no place, largest first (data.xml's order
// among equals).
std::vector<size_t> unplaced_new_blocks(const changed_plan& plan)
{
    std::vector<size_t> order;
    for (size_t b = 0; b < plan.blocks.size(); ++b)
        if (!plan.blocks[b].existing && !plan.blocks[b].placed)
            order.push_back(b);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return plan.blocks[a].size > plan.blocks[b].size; });
    return order;
}

// Places the streams that did not go over their own: into the free space of
// the data area, best fit, largest first. Best fit keeps the large stretches
// for the graphics that grow, which over many rounds of edits leaves the area
// less cut up than first fit; its ties go to the lowest address, so the same
// inputs give the same bytes. When that finds no room while the area as a
// whole has it, the movable streams of the area (every record using them
// listed) are laid again from its start, first fit in order of address, then
// the new ones: the room of the live streams is never lost to holes.
// Returns 0, or 1 with the failure reported (out.missing set).
int place_in_area(const byte_range& area, changed_plan& plan, insert_report& out)
{
    std::vector<byte_range> free = free_extents(area, taken_extents(plan));
    if (place_blocks(plan.blocks, unplaced_new_blocks(plan), free, true) == none)
        return 0;

    for (stream_block& block : plan.blocks) {
        bool in_area = block.placed && block.begin >= area.begin && block.place().end <= area.end;
        if (block.existing ? !block.pinned : (!block.in_place || in_area))
            block.placed = block.in_place = false;
    }
    std::vector<size_t> moving;
    for (size_t b = 0; b < plan.blocks.size(); ++b)
        if (plan.blocks[b].existing && !plan.blocks[b].placed)
            moving.push_back(b);
    std::sort(moving.begin(), moving.end(), [&](size_t a, size_t b) {
        return plan.blocks[a].old_extent.begin < plan.blocks[b].old_extent.begin;
    });
    std::vector<size_t> fresh = unplaced_new_blocks(plan);
    moving.insert(moving.end(), fresh.begin(), fresh.end());
    free = free_extents(area, taken_extents(plan));
    const uint64_t room = total_size(free);
    size_t failed = place_blocks(plan.blocks, moving, free, false);
    if (failed == none)
        return 0;
    // The counts are the changed graphics' own: their bytes, and the room the
    // area has for them once the unchanged streams that may move are laid
    // back to back (those streams' bytes are no part of either).
    uint64_t needed = 0;
    uint64_t moved = 0;
    for (size_t b : moving)
        (plan.blocks[b].existing ? moved : needed) += plan.blocks[b].size;
    const uint64_t room_for_changed = room - std::min(room, moved);
    out.area_free = room;
    typedef unsigned long long ull;
    if (needed > room_for_changed) {
        out.missing = needed - room_for_changed;
        return report_failure(text_changed_no_room, static_cast<ull>(needed), static_cast<ull>(needed),
                              static_cast<ull>(room_for_changed), static_cast<ull>(room_for_changed),
                              static_cast<ull>(out.missing), static_cast<ull>(out.missing));
    }
    const stream_block& block = plan.blocks[failed];
    out.missing = block.size;
    return report_failure(text_changed_no_stretch, static_cast<ull>(room), static_cast<ull>(room),
                          static_cast<uint32_t>(block.size), static_cast<uint32_t>(block.size),
                          plan.graphics[block.graphics.front()].entry->address);
}

// Every stream is placed, and no stream written overlaps another one in use
// afterwards or what is never written (the table, the header and vectors,
// the listed records): so every stream that is not written keeps its bytes,
// and decodes as before. (Old streams that overlap one another are left so.)
int check_places(const changed_plan& plan)
{
    std::vector<byte_range> taken = plan.fixed;
    for (const stream_block& block : plan.blocks) {
        if (!block.placed)
            return report_failure(text_changed_plan_fault, plan.graphics[block.graphics.front()].entry->address);
        taken.push_back(block.place());
    }
    const size_t fixed = plan.fixed.size();
    for (size_t b = 0; b < plan.blocks.size(); ++b) {
        const stream_block& block = plan.blocks[b];
        if (!block.needs_writing())
            continue;
        for (size_t i = 0; i < taken.size(); ++i)
            if (i != fixed + b && ranges_overlap(block.place(), taken[i]))
                return report_failure(text_changed_plan_fault, plan.graphics[block.graphics.front()].entry->address);
    }
    return 0;
}

// The new file in memory, built over the old one: the streams written, the
// pointers that change, the checksum when asked.
int build_changed_rom(rom_file& rom, changed_plan& plan, bool fix_checksum, insert_report& out)
{
    uint64_t end = rom.image_size();
    for (stream_block& block : plan.blocks) {
        if (block.existing && block.needs_writing())  // taken before anything is written over it
            block.bytes.assign(rom.image() + block.old_extent.begin, rom.image() + block.old_extent.end);
        end = std::max(end, block.place().end);
    }
    if (end > rom.image_size())
        rom.bytes.resize(rom.header_shift + (end + rom_bank_size - 1) / rom_bank_size * rom_bank_size, 0);
    for (const stream_block& block : plan.blocks) {
        if (!block.needs_writing())
            continue;
        std::memcpy(rom.image() + block.begin, block.bytes.data(), block.bytes.size());
        out.data_written += block.size;
    }
    for (size_t i = 0; i < plan.graphics.size(); ++i) {
        const listed_graphic& g = plan.graphics[i];
        const stream_block& block = plan.blocks[g.block];
        const bool pointer_changes = hirom_to_offset(g.pointer) != block.begin;
        if (!pointer_changes && !block.needs_writing() && !g.resized)
            continue;
        insert_placement placement;
        placement.file_name = graphic_file_name(g.entry->pointer_text);
        placement.entry_address = g.entry->address;
        placement.old_pointer = g.pointer;
        placement.new_pointer = pointer_changes ? new_stream_pointer(block.begin) : g.pointer;
        placement.unpacked_size = static_cast<uint32_t>(g.file.size());
        placement.old_packed_size = g.old_decodes ? static_cast<uint32_t>(g.old_extent.size()) : 0;
        placement.packed_size = static_cast<uint32_t>(block.size);
        placement.declared_size = g.record_declared;
        placement.resized = g.resized;
        if (g.resized)
            write_record_size(rom.image() + g.record_offset, g.declared);
        if (g.unchanged)
            placement.kind = placement_moved;
        else if (block.existing || block.graphics.front() != i)
            placement.kind = placement_shared;
        else
            placement.kind = block.in_place ? placement_in_place : placement_in_free;
        out.placements.push_back(placement);
        if (pointer_changes) {
            write_record_pointer(rom.image() + g.record_offset, placement.new_pointer);
            ++out.pointers_written;
        }
    }
    out.unchanged = static_cast<int>(plan.graphics.size() - out.placements.size());
    return build_new_rom(rom, insert_report{}, {}, fix_checksum);
}

// The new image as planned: every listed record points to its stream, and
// every stream written holds its bytes whole.
int verify_changed_rom(const changed_plan& plan, const rom_file& rom)
{
    for (const listed_graphic& g : plan.graphics) {
        graphics_record record;
        if (!read_graphics_record(rom.image(), rom.image_size(), g.record_offset, record) ||
            hirom_to_offset(record.pointer) != plan.blocks[g.block].begin)
            return report_failure(text_changed_plan_fault, g.entry->address);
    }
    for (const stream_block& block : plan.blocks)
        if (block.needs_writing() && std::memcmp(rom.image() + block.begin, block.bytes.data(), block.size) != 0)
            return report_failure(text_changed_plan_fault, plan.graphics[block.graphics.front()].entry->address);
    return 0;
}

// The free room of the area afterwards, measured as for the space map: each
// stream by what the decoder reads of it for its records' sizes.
uint64_t free_room_after(const byte_range& area, const changed_plan& plan, const rom_file& after)
{
    std::vector<byte_range> live(std::begin(protected_ranges), std::end(protected_ranges));
    lz_unpacked unpacked;
    for (const stream_block& block : plan.blocks) {
        if (block.existing) {
            live.push_back(block.place());
            continue;
        }
        for (size_t gi : block.graphics) {
            uint64_t read = 1;
            if (decode_at(after.bytes, after.header_shift, block.begin, plan.graphics[gi].declared, unpacked) ||
                unpacked.consumed > 0)
                read = std::max<uint64_t>(1, static_cast<uint64_t>(unpacked.consumed));
            live.push_back({block.begin, block.begin + read});
        }
    }
    return total_size(free_extents(area, live));
}

}  // namespace

int plan_changed_graphics(const project_reading& reading, const insert_options& options, rom_file& rom,
                          insert_report& out)
{
    out.only_changed = true;
    // The records themselves, as a full insertion checks them: the table
    // inside the image; each record inside it, off the header, listed once,
    // overlapping no other.
    insert_report records;
    for (const project_entry& entry : reading.entries) {
        insert_placement placement;
        placement.entry_address = entry.address;
        records.placements.push_back(placement);
    }
    if (check_layout(rom, records) != 0)
        return 1;

    const byte_range area = data_area(out.effective_position, out.effective_maximum);
    changed_plan plan;
    plan.fixed.assign(std::begin(protected_ranges), std::end(protected_ranges));
    if (read_listed(reading, rom, plan) != 0)
        return 1;
    keep_used_streams(rom, area, plan);
    if (check_changed_lengths(options.resize, plan, out) != 0 || pack_changed(rom, options, plan) != 0)
        return 1;
    out.packed_all = true;
    place_in_own_streams(plan);
    if (place_in_area(area, plan, out) != 0)
        return 1;

    if (check_places(plan) != 0 || build_changed_rom(rom, plan, options.fix_checksum, out) != 0 ||
        verify_changed_rom(plan, rom) != 0)
        return 1;
    out.area_free = free_room_after(area, plan, rom);
    out.used = area.size() - out.area_free;
    return 0;
}

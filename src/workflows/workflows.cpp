#include "workflows/workflows.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "base/files.h"
#include "base/messages.h"
#include "project/project_file.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t new_pointer_banks = 0x400000;  // insertion points into banks 40-7F

// A graphic file larger than this cannot pack into the HiROM space at all
// (a back-reference covers at most 63 bytes for 2 bytes plus its flag bit).
constexpr long largest_graphic_file = 32L * static_cast<long>(hirom_space_end);

struct file_closer {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// ---- extraction ----

// Largest graphic file compared with what extraction would write: bigger ones
// differ from it anyway (an unpacked graphic holds at most 65535 + 62 bytes).
constexpr uint64_t largest_compared_graphic = 0x20000;

struct unpacked_graphic {
    uint32_t record = 0;
    uint32_t pointer = 0;
    std::string path;
    lz_unpacked unpacked;
};

// Unpacks every graphic of the table. Returns 0, or 1 with the failure reported.
int unpack_table(rom_image& rom, std::vector<unpacked_graphic>& graphics)
{
    graphics.resize(graphics_table_records);
    for (int k = 0; k < graphics_table_records; ++k) {
        unpacked_graphic& graphic = graphics[static_cast<size_t>(k)];
        graphic.record = graphics_table_address + static_cast<uint32_t>(graphics_record_size * k);
        seek(rom, graphic.record, addr_hirom);
        if (!cursor_in_image(rom, graphics_record_size))
            return report_failure(text_table_outside, graphic.record);
        graphic.pointer = read24(rom);
        uint16_t declared_size = read16(rom);

        seek(rom, graphic.pointer, addr_hirom);
        if (!cursor_in_image(rom, 1))
            return report_failure(text_graphic_pointer_outside, graphic.record);
        if (lz_decompress(rom, declared_size, graphic.unpacked) != 0)
            return report_failure(text_damaged_graphic, graphic.record);
        graphic.path = graphic_file_path(graphic.record);
    }
    return 0;
}

// An output of extraction may be missing or a regular file that is not the ROM.
// Returns 0, or 1 with the failure reported.
int check_output(const std::string& path, const file_identity& rom_identity)
{
    path_kind kind = kind_of_path(path.c_str());
    if (kind == path_absent)
        return 0;
    if (kind != path_regular)
        return report_failure(text_output_not_regular, path.c_str());
    file_identity identity;
    if (identify_file(path.c_str(), identity) == file_ok && same_file(identity, rom_identity))
        return report_failure(text_output_is_rom, path.c_str());
    return 0;
}

// True when the regular file at path holds other bytes than `wanted`. A file
// that cannot be read is left to the write, which reports it.
bool differs_from(const std::string& path, const std::vector<uint8_t>& wanted)
{
    std::vector<uint8_t> present;
    file_status read = read_regular_file(path.c_str(), largest_compared_graphic, present);
    if (read == file_over_limit)
        return true;
    return read == file_ok && present != wanted;
}

// Names of the first few edited files and how many more, for the message.
int report_edited(const std::vector<std::string>& edited)
{
    constexpr size_t listed = 3;
    std::string names;
    for (size_t i = 0; i < edited.size() && i < listed; ++i) {
        if (i > 0)
            names += ", ";
        names += fs::path(edited[i]).filename().string();
    }
    if (edited.size() > listed) {
        char more[256];
        format_truncated(more, sizeof more, text_edited_graphics_more, names.c_str(),
                         static_cast<int>(edited.size() - listed));
        names = more;
    }
    if (edited.size() == 1)
        return report_failure(text_edited_graphic, names.c_str());
    return report_failure(text_edited_graphics, static_cast<int>(edited.size()), names.c_str());
}

int write_graphic(const std::string& path, const lz_unpacked& unpacked)
{
    int written = write_whole_file(path.c_str(), unpacked.bytes.data(), unpacked.bytes.size());
    if (written == file_written)
        return 0;
    if (written == file_not_opened)
        print_diagnostic(text_write_failed_line, path.c_str());
    if (written == file_not_writable_kind)
        return report_failure(text_output_not_regular, path.c_str());
    return report_failure(text_graphic_write_failed, path.c_str());
}

int extract_checked(rom_image& rom, const extract_options& options, extract_report& report)
{
    std::vector<unpacked_graphic> graphics;
    if (unpack_table(rom, graphics) != 0)
        return 1;

    // Everything that can be found out before writing is, so that a refusal
    // leaves the folder as it was.
    file_identity rom_identity = rom.identity;
    if (!rom_identity.known)
        identify_file(rom.path.c_str(), rom_identity);
    path_kind folder = kind_of_path(graphics_folder);
    if (folder != path_absent && folder != path_folder)
        return report_failure(text_graphics_folder_blocked, graphics_folder);
    if (check_output(project_file_name, rom_identity) != 0)
        return 1;
    for (const unpacked_graphic& graphic : graphics) {
        if (check_output(graphic.path, rom_identity) != 0)
            return 1;
        if (options.keep_edited_files && differs_from(graphic.path, graphic.unpacked.bytes))
            report.edited_files.push_back(graphic.path);
    }
    if (!report.edited_files.empty())
        return report_edited(report.edited_files);

    project_builder project;
    project_begin(project, rom.path.c_str());
    std::error_code ec;
    fs::create_directory(graphics_folder, ec);  // an existing folder is fine; a failure shows at the write
    for (const unpacked_graphic& graphic : graphics) {
        if (write_graphic(graphic.path, graphic.unpacked) != 0)
            return 1;
        ++report.graphics_written;
        project_add_file(project, graphic.record, graphic.pointer, static_cast<uint32_t>(graphic.unpacked.consumed));
    }
    return project_write(project, project_file_name);
}

// ---- insertion ----

// A pointer text names a file in arquivos, so it must be a plain SNES address:
// one to six hexadecimal digits and nothing else.
bool is_pointer_text(const std::string& text)
{
    if (text.empty() || text.size() > 6)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Larger than any SNES image with a copier header; a bigger file is no ROM of
// this game and is not copied into memory.
constexpr long largest_rom_file = 64L * 1024 * 1024;
// A grown image ends on this boundary, so that its size decides the copier
// header exactly as before.
constexpr uint64_t rom_growth_step = 0x8000;

constexpr uint64_t table_start = hirom_to_offset(graphics_table_address);
constexpr uint64_t table_end = table_start + graphics_table_records * graphics_record_size;

// Image offsets [begin, end).
struct byte_range {
    uint64_t begin = 0;
    uint64_t end = 0;
};

bool overlap(const byte_range& a, const byte_range& b) { return a.begin < b.end && b.begin < a.end; }

// The internal header's 32 bytes and the vectors after it, up to the end of
// the bank half, at both places an image may hold them (LoROM and HiROM).
constexpr byte_range boot_areas[] = {{0x7FC0, 0x8000}, {0xFFC0, 0x10000}};

uint32_t last_byte(const byte_range& range) { return static_cast<uint32_t>(range.end - 1); }

// The ROM file as insertion reads it: whole, with the copier header decided
// by its size as loading decides it.
struct rom_file {
    std::vector<uint8_t> bytes;
    size_t header_shift = 0;

    uint8_t* image() { return bytes.data() + header_shift; }
    const uint8_t* image() const { return bytes.data() + header_shift; }
    size_t image_size() const { return bytes.size() > header_shift ? bytes.size() - header_shift : 0; }
};

int read_rom_file(const std::string& path, rom_file& rom)
{
    path_kind kind = kind_of_path(path.c_str());
    if (kind == path_absent)
        return report_failure(text_rom_not_found, path.c_str());
    if (kind != path_regular)
        return report_failure(text_file_not_regular, path.c_str());
    int read = read_whole_file(path.c_str(), rom.bytes, largest_rom_file);
    if (read == file_too_large)
        return report_failure(text_rom_too_large, path.c_str(), static_cast<unsigned>(largest_rom_file));
    if (read == file_empty)
        rom.bytes.clear();
    else if (read != file_read)
        return report_failure(text_rom_unreadable, path.c_str());
    if (size_has_copier_header(rom.bytes.size())) {
        std::puts(text_rom_has_header_line);
        rom.header_shift = copier_header_size;
    }
    return 0;
}

// The title bytes as text that can be shown anywhere: printable ASCII as it
// is, every other byte as \xNN.
std::string printable_title(const uint8_t* title, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (title[i] >= 0x20 && title[i] < 0x7F) {
            text += static_cast<char>(title[i]);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", title[i]);
            text += escaped;
        }
    }
    return text;
}

// The check the dialog makes when a ROM is chosen: the internal header's
// title must be the expected game's.
int check_rom_title(const std::string& path, const rom_file& rom)
{
    constexpr size_t title_size = sizeof expected_rom_id - 1;
    long base = find_internal_header(rom.image(), rom.image_size());
    if (base >= 0 && std::memcmp(rom.image() + base, expected_rom_id, title_size) == 0)
        return 0;
    std::string found = base >= 0 ? printable_title(rom.image() + base, title_size) : std::string();
    return report_failure(text_insert_wrong_game, path.c_str(), found.c_str());
}

// The file that will be written: data.xml's ROM, or the output file, which may
// not be that ROM itself. Nothing is written here.
int check_target(const std::string& rom_path, const insert_options& options)
{
    bool to_output = !options.output_path.empty();
    const std::string& target = to_output ? options.output_path : rom_path;
    if (to_output && same_existing_file(rom_path, target))
        return report_failure(text_output_is_source, target.c_str(), rom_path.c_str());
    switch (check_replaceable(target)) {
    case replace_done:
        return 0;
    case replace_read_only:
        return report_failure(to_output ? text_output_read_only : text_rom_read_only, target.c_str());
    case replace_not_regular:
        return report_failure(to_output ? text_output_rom_not_regular : text_rom_not_regular, target.c_str());
    default:
        return report_failure(text_no_temporary_file, temporary_file_path(resolved_file_path(target)).c_str());
    }
}

// The listed records among themselves: none twice, none overlapping another,
// none cutting across the table's own five-byte records.
int check_listed_records(const std::vector<insert_placement>& placements)
{
    struct listed {
        uint64_t offset;
        uint32_t address;
    };
    std::vector<listed> records;
    records.reserve(placements.size());
    for (const insert_placement& placement : placements) {
        uint64_t offset = hirom_to_offset(placement.entry_address);
        byte_range record{offset, offset + graphics_record_size};
        if (overlap(record, {table_start, table_end}) && (offset < table_start || (offset - table_start) % graphics_record_size != 0))
            return report_failure(text_record_across_table, placement.entry_address);
        records.push_back({offset, placement.entry_address});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const listed& a, const listed& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < records.size(); ++i) {
        const listed& before = records[i - 1];
        const listed& after = records[i];
        if (after.offset == before.offset && after.address == before.address)
            return report_failure(text_record_twice, after.address);
        if (after.offset < before.offset + graphics_record_size)
            return report_failure(text_records_overlap, before.address, after.address);
    }
    return 0;
}

// Everything the new data and pointers could destroy, checked on the image as
// it is before anything is written: the table, the internal header and the
// vectors, the listed records, and the graphics of the table records that are
// not being rewritten.
int check_layout(const rom_file& rom, const insert_report& report)
{
    const uint64_t image_size = rom.image_size();
    if (table_end > image_size) {
        uint64_t first_outside = image_size <= table_start ? 0 : (image_size - table_start) / graphics_record_size;
        return report_failure(text_table_outside,
                              graphics_table_address + static_cast<uint32_t>(first_outside * graphics_record_size));
    }
    if (check_listed_records(report.placements) != 0)
        return 1;
    const byte_range data{report.effective_position, report.effective_position + report.used};
    const bool has_data = report.used > 0;
    if (has_data && overlap(data, {table_start, table_end})) {
        uint64_t first = data.begin <= table_start ? 0 : (data.begin - table_start) / graphics_record_size;
        return report_failure(text_data_over_table, static_cast<uint32_t>(data.begin), last_byte(data),
                              graphics_table_address + static_cast<uint32_t>(first * graphics_record_size));
    }
    for (const byte_range& boot : boot_areas)
        if (has_data && overlap(data, boot))
            return report_failure(text_data_over_header, static_cast<uint32_t>(data.begin), last_byte(data),
                                  static_cast<uint32_t>(boot.begin), last_byte(boot));

    std::vector<bool> rewritten(graphics_table_records, false);
    for (const insert_placement& placement : report.placements) {
        uint64_t offset = hirom_to_offset(placement.entry_address);
        byte_range record{offset, offset + graphics_record_size};
        if (record.end > image_size)
            return report_failure(text_pointer_outside_rom, placement.entry_address);
        if (has_data && overlap(record, data))
            return report_failure(text_record_in_data, placement.entry_address, static_cast<uint32_t>(data.begin),
                                  last_byte(data));
        for (const byte_range& boot : boot_areas)
            if (overlap(record, boot))
                return report_failure(text_record_over_header, placement.entry_address,
                                      static_cast<uint32_t>(boot.begin), last_byte(boot));
        if (overlap(record, {table_start, table_end}))
            rewritten[(offset - table_start) / graphics_record_size] = true;
    }
    if (!has_data)
        return 0;
    // A record that keeps its pointer keeps its graphic, so no byte of that
    // stream may be overwritten (a stream that does not decode counts by its start).
    lz_unpacked unpacked;
    for (int k = 0; k < graphics_table_records; ++k) {
        if (rewritten[k])
            continue;
        const uint8_t* record = rom.image() + table_start + static_cast<uint64_t>(graphics_record_size * k);
        uint32_t pointer = record[0] | record[1] << 8 | static_cast<uint32_t>(record[2]) << 16;
        uint32_t declared = record[3] | record[4] << 8;
        uint64_t start = hirom_to_offset(pointer);
        uint64_t length = 1;
        if (start < image_size &&
            lz_decode(rom.image() + start, static_cast<size_t>(image_size - start), declared, unpacked) == 0)
            length = static_cast<uint64_t>(unpacked.consumed);
        if (overlap({start, start + length}, data))
            return report_failure(text_unlisted_record_in_data,
                                  graphics_table_address + static_cast<uint32_t>(graphics_record_size * k), pointer,
                                  static_cast<uint32_t>(data.begin), last_byte(data));
    }
    return 0;
}

// Sets the internal header's checksum pair of the image in place.
int set_checksum(uint8_t* image, size_t image_size)
{
    long base = find_internal_header(image, image_size);
    if (base < 0)
        return report_failure(text_checksum_no_header);
    uint16_t checksum = snes_image_checksum(image, image_size, static_cast<size_t>(base));
    uint16_t complement = checksum ^ 0xFFFF;
    uint8_t* fields = image + base + 0x1C;
    fields[0] = static_cast<uint8_t>(complement);
    fields[1] = static_cast<uint8_t>(complement >> 8);
    fields[2] = static_cast<uint8_t>(checksum);
    fields[3] = static_cast<uint8_t>(checksum >> 8);
    return 0;
}

// The new file in memory: the packed data at the position (an image that
// grows is padded with zeros up to the next 0x8000 boundary, its copier header
// kept), every listed record's pointer, and the checksum when asked.
int build_new_rom(rom_file& rom, const insert_report& report, const std::vector<uint8_t>& area, bool fix_checksum)
{
    uint64_t data_end = report.effective_position + report.used;
    if (report.used > 0 && data_end > rom.image_size()) {
        uint64_t grown = (data_end + rom_growth_step - 1) / rom_growth_step * rom_growth_step;
        try {
            rom.bytes.resize(rom.header_shift + static_cast<size_t>(grown), 0);
        } catch (const std::bad_alloc&) {
            return report_failure(text_no_memory);
        }
    }
    if (report.used > 0)
        std::memcpy(rom.image() + report.effective_position, area.data(), static_cast<size_t>(report.used));
    for (const insert_placement& placement : report.placements) {
        uint8_t* record = rom.image() + hirom_to_offset(placement.entry_address);
        for (int i = 0; i < 3; ++i)
            record[i] = static_cast<uint8_t>(placement.new_pointer >> (8 * i));
    }
    if (fix_checksum)
        return set_checksum(rom.image(), rom.image_size());
    return 0;
}

int write_new_rom(const std::string& target, const rom_file& rom)
{
    switch (replace_file_atomically(target, rom.bytes.data(), rom.bytes.size())) {
    case replace_done:
        return 0;
    case replace_read_only:
        return report_failure(text_rom_read_only, target.c_str());
    case replace_not_regular:
        return report_failure(text_rom_not_regular, target.c_str());
    case replace_no_temporary:
        return report_failure(text_no_temporary_file, temporary_file_path(resolved_file_path(target)).c_str());
    case replace_write_failed:
        return report_failure(text_temporary_write_failed, temporary_file_path(resolved_file_path(target)).c_str());
    default:
        return report_failure(text_replace_failed, target.c_str());
    }
}

}  // namespace

std::string graphic_file_path(uint32_t record_address)
{
    char name[32];
    std::snprintf(name, sizeof name, "grafico_%06x.bin", record_address);
    return std::string(graphics_folder) + path_separator + name;
}

int report_rom_load_failure(int loaded, const char* path)
{
    if (loaded == file_open_failed || loaded == file_read_failed)
        return report_failure(text_read_error);
    return report_failure(file_status_text(static_cast<file_status>(loaded)), path);
}

int open_game_rom(rom_image& rom, const char* path)
{
    set_path(rom, path);
    int loaded = load(rom);
    if (loaded != file_ok)
        return report_rom_load_failure(loaded, path);
    if (std::memcmp(rom.title, expected_rom_id, sizeof expected_rom_id) != 0)
        return report_failure(text_wrong_game, rom.title);
    return 0;
}

int extract_graphics(rom_image& rom, const extract_options& options, extract_report* report)
{
    extract_report local;
    extract_report& out = report ? *report : local;
    out = extract_report{};
    if (!rom.data)
        return report_failure(text_no_rom_loaded);
    try {
        return extract_checked(rom, options, out);
    } catch (const std::bad_alloc&) {
        return report_failure(text_no_memory);
    }
}

int extract_graphics(rom_image& rom) { return extract_graphics(rom, extract_options{}, nullptr); }

int insert_graphics(const insert_settings_record& settings, const insert_options& options,
                    insert_report* report)
{
    insert_report local;
    insert_report& out = report ? *report : local;
    out = insert_report{};

    project_reading reading;
    reading.max_compressed_size = settings.max_compressed_size;
    reading.compressed_data_position = settings.compressed_data_position;
    if (read_insertion_project(project_file_name, reading) != 0)
        return 1;
    out.effective_position = reading.compressed_data_position;
    out.effective_maximum = reading.max_compressed_size;
    out.position_from_project = reading.position_from_file;
    out.maximum_from_project = reading.maximum_from_file;
    for (const project_entry& entry : reading.entries)
        if (!is_pointer_text(entry.pointer_text))
            return report_failure(text_bad_pointer_text, entry.pointer_text.c_str());

    // Every graphic is packed, also once the room is exceeded, so that the
    // report says how much is missing. Only streams that fit are kept.
    std::vector<uint8_t> area;
    lz_encoder encoder;
    encoder.method = options.method;
    std::vector<uint8_t> input;
    const uint64_t position = out.effective_position;
    bool over_maximum = false;
    bool past_hirom_space = false;
    for (const project_entry& entry : reading.entries) {
        insert_placement placement;
        placement.file_name = "grafico_" + entry.pointer_text + ".bin";
        placement.entry_address = entry.address;
        std::string path = std::string(graphics_folder) + path_separator + placement.file_name;
        int read = read_whole_file(path.c_str(), input, largest_graphic_file);
        if (read == file_empty)
            return report_failure(text_graphic_empty, path.c_str());
        if (read == file_too_large)
            return report_failure(text_insufficient);
        if (read != file_read) {  // not a regular file, no memory: never pack what was not read
            print_diagnostic(text_read_failed_line, path.c_str());
            return report_read_failure(read, path.c_str());
        }
        if (lz_compress(encoder, input.data(), input.size()) != 0)
            return report_failure(text_graphic_empty, path.c_str());
        uint64_t packed = static_cast<uint64_t>(encoder.packed_size);
        placement.new_pointer = new_pointer_banks + static_cast<uint32_t>((position + out.used) & 0x3FFFFF);
        placement.unpacked_size = static_cast<uint32_t>(input.size());
        placement.packed_size = static_cast<uint32_t>(packed);
        out.placements.push_back(placement);

        uint64_t end = out.used + packed;
        if (end > out.effective_maximum)
            over_maximum = true;
        else if (position + end > hirom_space_end)
            past_hirom_space = true;
        if (!over_maximum && !past_hirom_space && !options.dry_run) {
            try {
                area.insert(area.end(), encoder.output.begin(), encoder.output.begin() + encoder.packed_size);
            } catch (const std::bad_alloc&) {
                return report_failure(text_no_memory);
            }
        }
        out.used = end;
    }
    out.packed_all = true;
    if (over_maximum)
        return report_failure(text_insufficient);
    if (past_hirom_space)
        return report_failure(text_past_hirom_space);

    // Plan on buffers: the ROM read whole and checked, the new file built in
    // memory; only then is anything written, in one replacement.
    rom_file rom;
    if (read_rom_file(reading.rom_path, rom) != 0 || check_rom_title(reading.rom_path, rom) != 0 ||
        check_target(reading.rom_path, options) != 0 || check_layout(rom, out) != 0)
        return 1;
    if (options.dry_run)
        return 0;
    if (build_new_rom(rom, out, area, options.fix_checksum) != 0)
        return 1;
    const std::string& target = options.output_path.empty() ? reading.rom_path : options.output_path;
    if (write_new_rom(target, rom) != 0)
        return 1;
    out.written_path = target;
    return 0;
}

int read_whole_file(const char* path, std::vector<uint8_t>& bytes, long largest)
{
    file_status read = read_regular_file(path, largest > 0 ? static_cast<uint64_t>(largest) : 0, bytes);
    switch (read) {
    case file_ok:
        return bytes.empty() ? file_empty : file_read;
    case file_not_regular:
        // A folder cannot be opened as a file, as it always was; the rest is refused as what it is.
        return kind_of_path(path) == path_folder ? file_unreadable : file_not_a_regular_file;
    case file_over_limit:
        return file_too_large;
    case file_no_memory:
        return file_out_of_memory;
    default:
        return file_unreadable;
    }
}

int report_read_failure(int status, const char* path)
{
    switch (status) {
    case file_empty:
        return report_failure(text_graphic_empty, path);
    case file_too_large:
        return report_failure(text_file_too_large, path);
    case file_not_a_regular_file:
        return report_failure(text_file_not_regular, path);
    case file_out_of_memory:
        return report_failure(text_no_memory);
    default:
        return report_failure(text_graphic_unreadable, path);
    }
}

int write_whole_file(const char* path, const uint8_t* bytes, size_t count)
{
    switch (write_regular_file(path, bytes, count)) {
    case file_ok:
        return file_written;
    case file_not_regular:
        return file_not_writable_kind;
    case file_write_failed:
        return file_short;
    default:
        return file_not_opened;
    }
}

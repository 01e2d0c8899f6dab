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

struct free_deleter {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};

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

// What the check of the ROM file found before anything is written.
struct rom_plan {
    long header_shift = 0;
    bool fix_checksum = false;
    long header_base = 0;       // image offset of the internal header
    uint8_t checksum_fields[4] = {};  // complement then checksum, little-endian
};

// Sets the internal header's checksum fields of the image as it will be once
// the data and pointers are written. Returns 0, or 1 with the failure reported.
int plan_checksum(std::FILE* rom, long image_size, const insert_report& report, const uint8_t* area,
                  rom_plan& plan)
{
    std::vector<uint8_t> image;
    try {
        image.resize(static_cast<size_t>(image_size));
    } catch (const std::bad_alloc&) {
        return report_failure(text_no_memory);
    }
    if (std::fseek(rom, plan.header_shift, SEEK_SET) != 0 ||
        std::fread(image.data(), 1, image.size(), rom) != image.size())
        return report_failure(text_read_error);
    size_t end = static_cast<size_t>(report.effective_position) + static_cast<size_t>(report.used);
    if (report.used > 0) {
        if (image.size() < end)
            image.resize(end, 0);  // the file grows; a gap reads back as zeros
        std::memcpy(image.data() + report.effective_position, area, static_cast<size_t>(report.used));
    }
    for (const insert_placement& placement : report.placements) {
        size_t at = hirom_to_offset(placement.entry_address);
        for (int i = 0; i < 3; ++i)
            image[at + i] = static_cast<uint8_t>(placement.new_pointer >> (8 * i));
    }
    long base = find_internal_header(image.data(), image.size());
    if (base < 0)
        return report_failure(text_checksum_no_header);
    uint16_t checksum = snes_image_checksum(image.data(), image.size(), static_cast<size_t>(base));
    uint16_t complement = checksum ^ 0xFFFF;
    plan.header_base = base;
    plan.checksum_fields[0] = static_cast<uint8_t>(complement);
    plan.checksum_fields[1] = static_cast<uint8_t>(complement >> 8);
    plan.checksum_fields[2] = static_cast<uint8_t>(checksum);
    plan.checksum_fields[3] = static_cast<uint8_t>(checksum >> 8);
    return 0;
}

// Opens the ROM file for reading only and checks everything that depends on
// it. Returns 0, or 1 with the failure reported; the file is not written.
int check_rom_file(const std::string& rom_path, const insert_options& options, const insert_report& report,
                   const uint8_t* area, rom_plan& plan)
{
    // Opening a FIFO or device would wait, or read something that is no ROM.
    path_kind kind = kind_of_path(rom_path.c_str());
    if (kind == path_folder || kind == path_other)
        return report_failure(text_file_not_regular, rom_path.c_str());
    file_handle rom(std::fopen(rom_path.c_str(), "rb"));
    long size = -1;
    if (rom && std::fseek(rom.get(), 0, SEEK_END) == 0)
        size = std::ftell(rom.get());
    if (size < 0)
        return report_failure(text_rom_not_found, rom_path.c_str());
    if (size_has_copier_header(static_cast<uint64_t>(size))) {
        std::puts(text_rom_has_header_line);
        plan.header_shift = copier_header_size;
    }
    long image_size = size > plan.header_shift ? size - plan.header_shift : 0;
    for (const insert_placement& placement : report.placements) {
        long record = static_cast<long>(hirom_to_offset(placement.entry_address));
        if (record + graphics_record_size > image_size)
            return report_failure(text_pointer_outside_rom, placement.entry_address);
    }
    if (options.fix_checksum && !options.dry_run) {
        plan.fix_checksum = true;
        return plan_checksum(rom.get(), image_size, report, area, plan);
    }
    return 0;
}

bool write_at(std::FILE* rom, long offset, const uint8_t* bytes, size_t count)
{
    return std::fseek(rom, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, count, rom) == count;
}

// Patches the ROM file: the packed data first, so that a fault while it is
// written leaves every pointer on the old data; the pointers after.
int write_rom_file(const std::string& rom_path, const insert_report& report, const uint8_t* area,
                   const rom_plan& plan)
{
    file_handle rom(std::fopen(rom_path.c_str(), "rb+"));
    if (!rom)
        return report_failure(text_rom_not_found, rom_path.c_str());
    if (report.used > 0) {
        long at = static_cast<long>(report.effective_position) + plan.header_shift;
        if (!write_at(rom.get(), at, area, static_cast<size_t>(report.used)) || std::fflush(rom.get()) != 0)
            return report_failure(text_write_error);
    }
    for (const insert_placement& placement : report.placements) {
        uint8_t pointer[3] = {static_cast<uint8_t>(placement.new_pointer),
                              static_cast<uint8_t>(placement.new_pointer >> 8),
                              static_cast<uint8_t>(placement.new_pointer >> 16)};
        long at = static_cast<long>(hirom_to_offset(placement.entry_address)) + plan.header_shift;
        if (!write_at(rom.get(), at, pointer, sizeof pointer))
            return report_failure(text_write_error);
    }
    if (plan.fix_checksum &&
        !write_at(rom.get(), plan.header_base + 0x1C + plan.header_shift, plan.checksum_fields, 4))
        return report_failure(text_write_error);
    if (std::fclose(rom.release()) != 0)
        return report_failure(text_write_error);
    return 0;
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
    for (const project_entry& entry : reading.entries)
        if (!is_pointer_text(entry.pointer_text))
            return report_failure(text_bad_pointer_text, entry.pointer_text.c_str());

    // No stream may end past the HiROM space, so the area never needs more.
    size_t capacity = std::min<size_t>(out.effective_maximum, hirom_space_end);
    std::unique_ptr<uint8_t, free_deleter> area;
    if (!options.dry_run) {
        area.reset(static_cast<uint8_t*>(std::malloc(capacity > 0 ? capacity : 1)));
        if (!area)
            return report_failure(text_no_memory);
    }

    lz_encoder encoder;
    encoder.method = options.method;
    std::vector<uint8_t> input;
    uint64_t position = out.effective_position;
    bool over_maximum = false;
    bool past_hirom_space = false;
    for (const project_entry& entry : reading.entries) {
        insert_placement placement;
        placement.file_name = "grafico_" + entry.pointer_text + ".bin";
        placement.entry_address = entry.address;
        std::string path = std::string(graphics_folder) + path_separator + placement.file_name;
        int read = read_whole_file(path.c_str(), input, largest_graphic_file);
        if (read == file_unreadable) {
            std::printf(text_read_failed_line, path.c_str());
            std::printf(text_compress_error_line, 1);
            return report_failure(text_graphic_unreadable, path.c_str());
        }
        if (read == file_empty)
            return report_failure(text_graphic_empty, path.c_str());
        if (read == file_too_large)
            return report_failure(text_insufficient);
        if (read != file_read)  // not a regular file, no memory: never pack what was not read
            return report_read_failure(read, path.c_str());
        if (lz_compress(encoder, input.data(), input.size()) != 0)
            return report_failure(text_graphic_empty, path.c_str());
        uint64_t packed = static_cast<uint64_t>(encoder.packed_size);
        placement.new_pointer = new_pointer_banks + static_cast<uint32_t>((position + out.used) & 0x3FFFFF);
        placement.unpacked_size = static_cast<uint32_t>(input.size());
        placement.packed_size = static_cast<uint32_t>(packed);
        out.placements.push_back(placement);

        uint64_t end = out.used + packed;
        if (end > out.effective_maximum) {
            if (!options.dry_run) {
                out.used = end;
                return report_failure(text_insufficient);
            }
            over_maximum = true;
        } else if (position + end > hirom_space_end) {
            if (!options.dry_run) {
                out.used = end;
                return report_failure(text_past_hirom_space);
            }
            past_hirom_space = true;
        }
        if (!options.dry_run)
            std::memcpy(area.get() + out.used, encoder.output.data(), static_cast<size_t>(packed));
        out.used = end;
    }
    out.packed_all = true;
    if (over_maximum)
        return report_failure(text_insufficient);
    if (past_hirom_space)
        return report_failure(text_past_hirom_space);

    rom_plan plan;
    if (check_rom_file(reading.rom_path, options, out, area.get(), plan) != 0)
        return 1;
    if (options.dry_run)
        return 0;
    return write_rom_file(reading.rom_path, out, area.get(), plan);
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

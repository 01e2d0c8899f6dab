/*
 * Turns the graphics listed in the project file into PNGs, PNGs back into graphic files, and all
 * of them into one catalogue page. Each job first has select_entries read the project and turn the
 * caller's names into indices of its entries, then goes through those indices in order. Export and
 * catalogue get their colours from resolve_palette before they read any graphic. Every file is
 * written through replace_file, and the first failure ends a job with 1 after its message is
 * reported. Import holds its results in memory until all PNGs are accepted, while export writes as
 * it goes.
 */
#include "workflows/pictures.h"

#include <filesystem>
#include <new>

#include "base/counts.h"
#include "base/files.h"
#include "base/messages.h"
#include "gfx/catalogue.h"
#include "gfx/graphic_picture.h"
#include "project/project_file.h"
#include "rom/internal_header.h"
#include "rom/rom_file.h"
#include "rom/rom_texts.h"
#include "rom/snes_rom.h"
#include "workflows/rom_space.h"
#include "workflows/workflows.h"
#include "workflows/workflows_texts.h"

namespace fs = std::filesystem;

namespace {

// "c1e391", "grafico_c1e391.bin", "imagens/grafico_c1e391.png": the address.
bool address_of_name(const std::string& name, uint32_t& address)
{
    // The name is stripped step by step: imagens/grafico_c1e391.png loses its folder, then the
    // prefix, then everything from the first dot, which leaves c1e391. A bare key passes through
    // all three steps unchanged.
    std::string text = name;
    size_t slash = text.find_last_of("/\\");
    if (slash != std::string::npos)
        text = text.substr(slash + 1);
    // sizeof counts the terminating zero of the array, which must not take part in the comparison.
    const size_t prefix = sizeof graphic_file_prefix - 1;
    if (text.compare(0, prefix, graphic_file_prefix) == 0)
        text = text.substr(prefix);
    size_t dot = text.find('.');
    if (dot != std::string::npos)
        text = text.substr(0, dot);
    return is_graphic_key(text) && read_hex(text.c_str(), address) == hex_read;
}

// The entries of data.xml a job works on, in the file's order.
int select_entries(const std::vector<std::string>& names, project_reading& reading, std::vector<size_t>& chosen)
{
    if (read_insertion_project(project_file_name, reading) != 0)
        return 1;
    // One entry without an address refuses the whole job, even when that entry was not asked for,
    // because names are matched by address below.
    for (const project_entry& entry : reading.entries)
        if (!entry.has_address)
            return report_failure(text_bad_pointer_text, entry.pointer_text.c_str());
    // With no names every flag starts true and the loop over names does nothing, so the whole
    // project is selected.
    std::vector<bool> wanted(reading.entries.size(), names.empty());
    for (const std::string& name : names) {
        uint32_t address = 0;
        bool found = false;
        // The search does not stop at the first match, so entries that share an address are all
        // selected. A name given twice only sets the same flag again, and its graphic is still
        // handled once.
        if (address_of_name(name, address))
            for (size_t i = 0; i < reading.entries.size(); ++i)
                if (reading.entries[i].address == address) {
                    wanted[i] = true;
                    found = true;
                }
        if (!found)
            return report_failure(text_picture_not_listed, name.c_str());
    }
    // Collecting from the flags gives the indices in the project's order, whatever order the names
    // came in.
    for (size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i])
            chosen.push_back(i);
    return 0;
}

// Largest file a picture job reads: more than any graphic or picture of a project.
constexpr uint64_t largest_picture_input = uint64_t{1} << 28;

// Reads a whole input of a picture job (it may be empty). Returns 0, or 1 with
// the failure reported.
int read_input(const std::string& path, std::vector<uint8_t>& bytes, uint64_t limit = largest_picture_input)
{
    file_status read = read_regular_file(path.c_str(), limit, bytes);
    return read == file_ok ? 0 : report_file_failure(read, path.c_str());
}

int make_folder(const char* folder)
{
    std::error_code ec;
    // The error code is not examined, since an existing folder is no failure. The test below
    // decides, and it also catches a plain file that occupies the name.
    fs::create_directory(folder, ec);
    if (!fs::is_directory(folder, ec))
        return report_failure(text_picture_folder_failed, folder);
    return 0;
}

// Replaces path whole, so that it holds either its old bytes or all the new
// ones; a refusal says why, as insertion's do.
int replace_file(const std::string& path, const uint8_t* bytes, size_t count)
{
    // Each status that has its own message returns here; the rest leave the switch for the general
    // one. The two messages about temporary files name the temporary path derived from the
    // resolved target, as that is the file that could not be made or written.
    switch (replace_file_atomically(path, bytes, count)) {
    case replace_done:
        return 0;
    case replace_read_only:
        return report_failure(text_file_read_only, path.c_str());
    case replace_not_regular:
        return report_failure(text_file_kept_not_regular, path.c_str());
    case replace_no_temporary:
        return report_failure(text_no_temporary_file, temporary_file_path(resolved_file_path(path)).c_str());
    case replace_write_failed:
        return report_failure(text_temporary_write_failed, temporary_file_path(resolved_file_path(path)).c_str());
    case replace_rename_failed:
    case replace_changed:  // only with expected bytes, which pictures do not give
    case replace_no_link:  // only from linking
        break;
    }
    return report_failure(text_replace_failed, path.c_str());
}

// The message of a refused PNG, naming it.
int report_import_problem(const std::string& path, const graphic_import_problem& p)
{
    const char* file = path.c_str();
    // Prepared for the two colour cases only; the cases about an index or a value print the same
    // field as a plain number.
    std::string colour = colour_value_text(p.value);
    unsigned value = static_cast<unsigned>(p.value);
    switch (p.status) {
    case import_not_png: return report_failure(text_picture_not_png, file);
    case import_damaged: return report_failure(text_picture_damaged, file, p.fault.c_str());
    case import_too_large: return report_failure(text_picture_too_large, file, p.found_width, p.found_height);
    case import_needs_depth: return report_failure(text_picture_needs_depth, file);
    case import_bad_record: return report_failure(text_picture_bad_record, file);
    case import_other_graphic: return report_failure(text_picture_other_graphic, file, p.other.c_str());
    case import_depth_differs: return report_failure(text_picture_depth_differs, file, p.expected_bpp, p.given_bpp);
    case import_size_differs:
        return report_failure(text_picture_size_differs, file, p.found_width, p.found_height, p.expected_width,
                              p.expected_height);
    case import_not_tiles: return report_failure(text_picture_not_tiles, file, p.found_width, p.found_height);
    case import_value_out_of_range:
        return report_failure(text_picture_value_out_of_range, file, p.x, p.y, value, p.given_bpp);
    case import_index_outside_palette:
        return report_failure(text_picture_index_outside_palette, file, p.x, p.y, value);
    case import_colour_not_in_palette:
        return report_failure(text_picture_colour_not_in_palette, file, p.x, p.y, colour.c_str());
    case import_colour_ambiguous:
        return report_failure(text_picture_colour_ambiguous, file, p.x, p.y, colour.c_str());
    case import_past_last_tile: return report_failure(text_picture_past_last_tile, file, p.x, p.y);
    // The caller comes here only after a refusal, so this case just completes the switch. Like a
    // status without a case, it ends in the damaged message with a question mark as the fault.
    case import_ok: break;
    }
    return report_failure(text_picture_damaged, file, "?");
}

}  // namespace

int resolve_palette(const picture_palette_choice& choice, int bpp, const std::string& rom_path, palette& out)
{
    // The grey ramp depends on the depth alone, so neither a palette file nor the ROM is opened
    // and row is ignored.
    if (choice.source == palette_grey) {
        out = grey_ramp(bpp);
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (choice.source == palette_from_file) {
        // The limit is 16 MiB here, below the 256 MiB default for graphics and pictures.
        if (read_input(choice.file, bytes, uint64_t{1} << 24) != 0)
            return 1;
        switch (palette_from_snes(bytes.data(), bytes.size(), bpp, choice.row, out)) {
        case palette_ok:
            return 0;
        case palette_odd_length:
            if (takes_singular(bytes.size()))
                return report_failure(text_palette_odd_length_one, choice.file.c_str(), static_cast<long>(bytes.size()));
            return report_failure(text_palette_odd_length, choice.file.c_str(), static_cast<long>(bytes.size()));
        case palette_too_short:
            break;
        }
        // Tells the user how many bytes the chosen row needs at this depth and how many the file
        // has. 1 << bpp is the number of colours in a row, 16 at 4bpp.
        return report_failure(text_palette_too_short, choice.file.c_str(), choice.row, 1 << bpp,
                              static_cast<long>(snes_palette_bytes_needed(bpp, choice.row)),
                              static_cast<long>(bytes.size()));
    }
    rom_file rom;
    if (read_rom_file_quietly(rom_path, rom) != rom_read_ok)
        return report_failure(text_rom_not_found, rom_path.c_str());
    size_t offset = hirom_to_offset(choice.rom_address);
    size_t needed = snes_palette_bytes_needed(bpp, choice.row);
    // The offset is compared first because the subtraction is unsigned and would wrap to a huge
    // number for an offset past the end. With an image of 0x400000 bytes, offset 0x3ffff0 leaves
    // 16 bytes, so a palette that needs 32 is refused.
    if (offset > rom.image_size() || rom.image_size() - offset < needed)
        return report_failure(text_palette_outside_rom, choice.rom_address, choice.row, 1 << bpp);
    // The length passed is exactly the range checked above, counted from the palette's address;
    // row is then applied within it.
    palette_from_snes(rom.image() + offset, needed, bpp, choice.row, out);
    return 0;
}

int export_pictures(const picture_export_options& options, pictures_report* report)
{
    project_reading reading;
    std::vector<size_t> chosen;
    if (select_entries(options.graphics, reading, chosen) != 0)
        return 1;
    palette colours;
    // Resolved once for all pictures and before the folder is made, so a bad palette leaves no new
    // folder behind.
    if (resolve_palette(options.palette, options.bpp, reading.rom_path, colours) != 0)
        return 1;
    // The place is set before any writing and written grows with each file, so after a failure the
    // report still tells how many PNGs were replaced. The counter is added to, not reset, so the
    // caller must pass it in at zero.
    if (report)
        report->place = pictures_folder;
    if (!chosen.empty() && make_folder(pictures_folder) != 0)
        return 1;
    // Both buffers are reused from one graphic to the next, so only one graphic and its PNG are
    // held at a time.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> png;
    for (size_t index : chosen) {
        const std::string& name = reading.entries[index].pointer_text;
        std::string source = graphic_file_path(name);
        if (read_input(source, bytes) != 0)
            return 1;
        std::string fault;
        // The key is passed along with the bytes, and import passes it again for the same picture,
        // where a PNG that belongs to another graphic is refused.
        if (png_from_graphic(bytes.data(), bytes.size(), name, options.bpp, options.tiles_per_row, colours, png,
                             fault) != 0)
            return report_failure(text_picture_encode_failed, source.c_str(), fault.c_str());
        if (replace_file(picture_file_path(name), png.data(), png.size()) != 0)
            return 1;
        if (report)
            ++report->written;
    }
    return 0;
}

int import_pictures(const picture_import_options& options, pictures_report* report)
{
    project_reading reading;
    std::vector<size_t> chosen;
    if (select_entries(options.graphics, reading, chosen) != 0)
        return 1;
    if (report)
        report->place = graphics_folder;
    // Everything is read and checked before the first graphic file is replaced.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> rebuilt;
    std::vector<uint8_t> png;
    for (size_t index : chosen) {
        const std::string& name = reading.entries[index].pointer_text;
        std::string source = picture_file_path(name);
        std::error_code ec;
        // A missing PNG is skipped only when the whole project was selected. A graphic that was
        // asked for by name goes on to read_input, which reports the missing file.
        if (options.graphics.empty() && !fs::exists(source, ec))
            continue;  // not exported, or not meant to come back
        if (read_input(source, png) != 0)
            return 1;
        std::vector<uint8_t> bytes;
        graphic_import_problem problem;
        if (graphic_from_png(png.data(), png.size(), name, options.bpp, bytes, problem) != import_ok)
            return report_import_problem(source, problem);
        // Only the target path and the finished bytes are kept; the PNG buffer is overwritten by
        // the next picture.
        rebuilt.emplace_back(graphic_file_path(name), std::move(bytes));
    }
    if (!rebuilt.empty() && make_folder(graphics_folder) != 0)
        return 1;
    // From here on only writing can fail. Files replaced before such a failure keep their new
    // contents, and written tells how many there are.
    for (const auto& graphic : rebuilt) {
        if (replace_file(graphic.first, graphic.second.data(), graphic.second.size()) != 0)
            return 1;
        if (report)
            ++report->written;
    }
    return 0;
}

int write_catalogue(const picture_palette_choice& palette_choice, pictures_report* report)
{
    project_reading reading;
    std::vector<size_t> chosen;
    if (select_entries({}, reading, chosen) != 0)
        return 1;
    // The page shows each depth with its own palette, so the choice is resolved twice. The same
    // row number covers different colours: row 1 starts at colour 4 for 2bpp and at colour 16 for
    // 4bpp.
    palette two_bpp, four_bpp;
    if (resolve_palette(palette_choice, 2, reading.rom_path, two_bpp) != 0 ||
        resolve_palette(palette_choice, 4, reading.rom_path, four_bpp) != 0)
        return 1;
    // Owns the bytes that the catalogue entries only point to, so it must stay alive and its
    // buffers unchanged until the page is built.
    std::vector<std::vector<uint8_t>> contents(chosen.size());
    std::vector<catalogue_graphic> graphics(chosen.size());
    for (size_t k = 0; k < chosen.size(); ++k) {
        const project_entry& entry = reading.entries[chosen[k]];
        if (read_input(graphic_file_path(entry.pointer_text), contents[k]) != 0)
            return 1;
        catalogue_graphic& graphic = graphics[k];
        graphic.file_name = graphic_file_name(entry.pointer_text);
        graphic.record_text = entry.pointer_text;
        graphic.record_address = entry.address;
        // Position and packed size may be absent from an entry, so each value travels with a flag
        // that says whether it was recorded.
        graphic.has_rom_address = entry.has_pos_data;
        graphic.rom_address = entry.pos_data;
        graphic.has_packed_size = entry.has_size_data;
        graphic.packed_size = entry.size_data;
        graphic.bytes = contents[k].data();
        graphic.size = contents[k].size();
    }
    std::string page;
    std::string fault;
    // The page is built as one string in memory and grows with the number of graphics, so running
    // out of memory here is reported as an ordinary failure. The old page is still untouched at
    // this point.
    try {
        // The map of the ROM at the top; without the ROM the page says why.
        const catalogue_space space = catalogue_space_of_project();
        if (catalogue_page(graphics, two_bpp, four_bpp, space, page, fault) != 0)
            return report_failure(text_picture_encode_failed, catalogue_file_name, fault.c_str());
    } catch (const std::bad_alloc&) {
        return report_failure(text_no_memory);
    }
    if (replace_file(catalogue_file_name, reinterpret_cast<const uint8_t*>(page.data()), page.size()) != 0)
        return 1;
    // Filled only once the page is in place, unlike in the other two jobs. Here written is the
    // number of graphics on the page, although a single file was written.
    if (report) {
        report->written = static_cast<int>(graphics.size());
        report->place = catalogue_file_name;
    }
    return 0;
}

#include "workflows/pictures/pictures.h"

#include <algorithm>
#include <map>
#include <cstdio>
#include <deque>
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
#include "workflows/common/common_texts.h"
#include "workflows/common/written_files.h"
#include "workflows/pictures/palette_files.h"
#include "workflows/pictures/picture_files.h"
#include "workflows/pictures/pictures_texts.h"
#include "workflows/pictures/screens.h"
#include "workflows/rom_jobs/rom_jobs.h"
#include "workflows/rom_jobs/rom_space.h"

namespace fs = std::filesystem;

// "c1e391", "grafico_c1e391.bin", "imagens/grafico_c1e391.png": the address.
bool address_of_name(const std::string& name, uint32_t& address)
{
    std::string text = name;
    size_t slash = text.find_last_of("/\\");
    if (slash != std::string::npos)
        text = text.substr(slash + 1);
    const size_t prefix = sizeof graphic_file_prefix - 1;
    if (text.compare(0, prefix, graphic_file_prefix) == 0)
        text = text.substr(prefix);
    size_t dot = text.find('.');
    if (dot != std::string::npos)
        text = text.substr(0, dot);
    return is_graphic_key(text) && read_hex(text.c_str(), address) == hex_read;
}

// "c1e391-c1e3ff": the records from the first to the last, both included.
bool range_of_name(const std::string& name, uint32_t& first, uint32_t& last)
{
    size_t dash = name.find('-');
    if (dash == std::string::npos)
        return false;
    std::string low = name.substr(0, dash), high = name.substr(dash + 1);
    return is_graphic_key(low) && is_graphic_key(high) && read_hex(low.c_str(), first) == hex_read &&
           read_hex(high.c_str(), last) == hex_read;
}

// Which of addresses (a job's candidates, in their order) the names pick.
// Returns 0 with wanted set, or 1 with the failure reported: a name that
// picks none, a range whose ends are swapped.
int pick_addresses(const std::vector<std::string>& names, const std::vector<uint32_t>& addresses,
                   std::vector<bool>& wanted)
{
    wanted.assign(addresses.size(), names.empty());
    for (const std::string& name : names) {
        uint32_t first = 0, last = 0;
        bool range = range_of_name(name, first, last);
        if (range && first > last)
            return report_failure(text_picture_range_reversed, name.c_str());
        if (!range && address_of_name(name, first))
            last = first;
        else if (!range)
            return report_failure(text_picture_not_listed, name.c_str());
        bool found = false;
        for (size_t i = 0; i < addresses.size(); ++i)
            if (addresses[i] >= first && addresses[i] <= last)
                wanted[i] = found = true;
        if (!found)
            return report_failure(range ? text_picture_range_empty : text_picture_not_listed, name.c_str());
    }
    return 0;
}

// data.xml read and checked for the picture jobs.
int read_picture_project(project_reading& reading)
{
    if (read_insertion_project(project_file_name, reading) != 0)
        return 1;
    // A key names a file in arquivos and in imagens: one that could leave them is refused.
    for (const project_entry& entry : reading.entries)
        if (!entry.has_address || !is_graphic_key(entry.pointer_text))
            return report_failure(text_bad_pointer_text, entry.pointer_text.c_str());
    // As insertion does: a record listed twice would be worked on twice.
    std::vector<uint32_t> addresses;
    addresses.reserve(reading.entries.size());
    for (const project_entry& entry : reading.entries)
        addresses.push_back(entry.address);
    std::sort(addresses.begin(), addresses.end());
    auto twice = std::adjacent_find(addresses.begin(), addresses.end());
    if (twice != addresses.end())
        return report_failure(text_record_twice, *twice);
    return 0;
}

// The entries of data.xml a job works on, in the file's order.
int select_entries(const std::vector<std::string>& names, project_reading& reading, std::vector<size_t>& chosen)
{
    if (read_picture_project(reading) != 0)
        return 1;
    std::vector<uint32_t> addresses;
    addresses.reserve(reading.entries.size());
    for (const project_entry& entry : reading.entries)
        addresses.push_back(entry.address);
    std::vector<bool> wanted;
    if (pick_addresses(names, addresses, wanted) != 0)
        return 1;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i])
            chosen.push_back(i);
    return 0;
}

namespace {

std::string record_text(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", address);
    return text;
}

// graficos.ini as it is: the settings, and its bytes (empty when absent).
struct settings_file {
    graphic_settings_list list;
    bool exists = false;
    std::vector<uint8_t> bytes;
};

// Reads graficos.ini (a missing one holds no settings); names in
// report->unlisted_settings the records it has that data.xml does not list.
// Returns 0, or 1 with the failure reported (a damaged file names its line).
int read_settings_file(const project_reading& reading, settings_file& file, pictures_report* report)
{
    if (kind_of_path(graphic_settings_file_name) == path_absent)
        return 0;
    file_status read = read_regular_file(graphic_settings_file_name, largest_graphic_settings_file, file.bytes);
    if (read != file_ok)
        return report_file_failure(read, graphic_settings_file_name);
    file.exists = true;
    settings_problem problem;
    if (read_graphic_settings(std::string(file.bytes.begin(), file.bytes.end()), file.list, problem) != settings_ok)
        return report_settings_problem(problem);
    if (report)
        for (const graphic_settings& settings : file.list) {
            bool listed = std::any_of(reading.entries.begin(), reading.entries.end(),
                                      [&](const project_entry& e) { return e.address == settings.address; });
            if (!listed)
                report->unlisted_settings.push_back(record_text(settings.address));
        }
    return 0;
}

}  // namespace

// Reads a whole input of a picture job (it may be empty). Returns 0, or 1 with
// the failure reported.
// Its identity joins inputs, so that no output of the job replaces it.
int read_input(const std::string& path, std::vector<uint8_t>& bytes, std::vector<file_identity>& inputs,
               uint64_t limit)
{
    file_identity identity;
    file_status read = read_regular_file(path.c_str(), limit, bytes, &identity);
    if (read != file_ok)
        return report_file_failure(read, path.c_str());
    inputs.push_back(identity);
    return 0;
}

static int make_folder(const char* folder)
{
    std::error_code ec;
    fs::create_directory(folder, ec);
    if (!fs::is_directory(folder, ec))
        return report_failure(text_picture_folder_failed, folder);
    return 0;
}

// The files a job reads besides its own inputs: data.xml and the project's ROM.
std::vector<file_identity> project_files(const project_reading& reading)
{
    std::vector<file_identity> files;
    for (const std::string& path : {std::string(project_file_name), reading.rom_path}) {
        file_identity identity;
        if (identify_file(path.c_str(), identity) == file_ok)
            files.push_back(identity);
    }
    return files;
}

// The folder the outputs go to may be missing or a folder.
int check_folder(const char* folder)
{
    path_kind kind = kind_of_path(folder);
    if (kind != path_absent && kind != path_folder)
        return report_failure(text_graphics_folder_blocked, folder);
    return 0;
}

// An output may be missing, or a regular file that may be replaced and is
// neither the project's ROM nor a file the job reads (links and hard links
// resolved: the identity is the file's). Returns 0, or 1 with the failure reported.
static int check_output(const std::string& path, const std::string& rom_path, const std::vector<file_identity>& inputs)
{
    path_kind kind = kind_of_path(path.c_str());
    if (kind == path_absent)
        return 0;
    if (kind != path_regular)
        return report_failure(text_output_not_regular, path.c_str());
    file_identity identity;
    if (identify_file(path.c_str(), identity) == file_ok) {
        file_identity rom;
        if (identify_file(rom_path.c_str(), rom) == file_ok && same_file(identity, rom))
            return report_failure(text_output_is_rom, path.c_str());
        for (const file_identity& input : inputs)
            if (same_file(identity, input))
                return report_failure(text_output_is_input, path.c_str());
    }
    if (check_replaceable(path) == replace_read_only)
        return report_failure(text_output_read_only, path.c_str());
    return 0;
}

// Checks every output (folder, when given: where they go, created once all pass).
int check_outputs(const std::vector<planned_output>& outputs, const std::string& rom_path,
                  const std::vector<file_identity>& inputs)
{
    std::vector<std::pair<file_identity, const std::string*>> existing;
    for (const planned_output& output : outputs) {
        if (check_output(output.path, rom_path, inputs) != 0)
            return 1;
        file_identity identity;
        if (identify_file(output.path.c_str(), identity) == file_ok) {
            for (const auto& other : existing)
                if (same_file(identity, other.first))
                    return report_failure(text_outputs_same_file, other.second->c_str(), output.path.c_str());
            existing.emplace_back(identity, &output.path);
        }
    }
    return 0;
}

// Replaces the outputs, each whole, none before all are written beside
// their places; report->written counts those replaced, also when one fails.
// Returns 0, or 1 with the failure reported.
// The refusal of files changed since the tool wrote them. Returns 1.
int refuse_changed_files(const std::vector<std::string>& changed, pictures_report* report)
{
    if (report)
        report->changed_files = changed;
    const std::string names = first_file_names(changed);
    if (changed.size() == 1)
        return report_failure(text_changed_since_written_one, names.c_str());
    return report_failure(text_changed_since_written, static_cast<int>(changed.size()), names.c_str());
}

// write_outputs for files the tool keeps a record of: those changed since it
// wrote them are replaced only with replace_changed; what is written is noted.
int write_outputs_unless_changed(const std::vector<planned_output>& outputs, const char* folder, bool replace_changed,
                                 pictures_report* report)
{
    std::vector<file_replacement> files;
    for (const planned_output& output : outputs)
        files.push_back(file_replacement{output.path, output.bytes.data(), output.bytes.size()});
    written_record record = read_written_record();
    std::vector<std::string> changed = changed_since_written(record, files);
    if (!changed.empty() && !replace_changed)
        return refuse_changed_files(changed, report);
    if (write_outputs(outputs, folder, report) != 0)
        return 1;
    note_written(record, files);  // a record not written loses no work, only the advice
    return 0;
}

int write_outputs(const std::vector<planned_output>& outputs, const char* folder, pictures_report* report)
{
    if (outputs.empty())
        return 0;
    if (folder && make_folder(folder) != 0)
        return 1;
    std::vector<file_replacement> files;
    files.reserve(outputs.size());
    for (const planned_output& output : outputs)
        files.push_back(file_replacement{output.path, output.bytes.data(), output.bytes.size()});
    size_t replaced = 0, failed = 0;
    replace_status status = replace_files_atomically(files, &replaced, &failed);
    if (report)
        report->written = static_cast<int>(replaced);
    const std::string& path = outputs[failed].path;
    switch (status) {
    case replace_done:
        return 0;
    case replace_read_only:
        return report_failure(text_file_read_only, path.c_str());
    case replace_not_regular:
        return report_failure(text_output_not_regular, path.c_str());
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

namespace {

// True when the PNG at path holds what the graphic's bytes are, so that
// writing over it loses nothing: it comes back to those very bytes, or, made
// elsewhere, has the pixels the export writes. A PNG that cannot be read
// holds something else.
bool picture_holds(const std::string& path, const std::string& name, const std::vector<uint8_t>& graphic,
                   const std::vector<uint8_t>& new_png)
{
    std::vector<uint8_t> present;
    if (read_regular_file(path.c_str(), largest_picture_input, present) != file_ok)
        return false;
    if (present == new_png)
        return true;
    std::vector<uint8_t> back;
    graphic_import_problem problem;
    if (graphic_from_png(present.data(), present.size(), name, 0, back, problem) == import_ok)
        return back == graphic;
    if (problem.status != import_needs_depth)
        return false;
    decoded_png written, found;
    std::string fault;
    return decode_png(new_png.data(), new_png.size(), written, fault) == png_read_ok &&
           decode_png(present.data(), present.size(), found, fault) == png_read_ok && found.kind == png_indexed &&
           found.width == written.width && found.height == written.height && found.values == written.values;
}

// The message of a refused PNG, naming it.
int report_import_problem(const std::string& path, const graphic_import_problem& p)
{
    const char* file = path.c_str();
    std::string colour = colour_value_text(p.value);
    unsigned value = static_cast<unsigned>(p.value);
    switch (p.status) {
    case import_not_png: return report_failure(text_picture_not_png, file);
    case import_damaged: return report_failure(text_picture_damaged, file, p.fault.c_str());
    case import_too_large: return report_failure(text_picture_too_large, file, p.found_width, p.found_height);
    case import_needs_depth: return report_failure(text_picture_needs_depth, file);
    case import_bad_record: return report_failure(text_picture_bad_record, file);
    case import_record_damaged: return report_failure(text_picture_record_damaged, file, p.fault.c_str());
    case import_other_graphic: return report_failure(text_picture_other_graphic, file, p.other.c_str());
    case import_depth_differs: return report_failure(text_picture_depth_differs, file, p.expected_bpp, p.given_bpp);
    case import_size_differs:
        if (p.without_record)
            return report_failure(text_picture_size_not_file, file, p.found_width, p.found_height,
                                  static_cast<unsigned long>(p.expected_length), p.given_bpp, p.expected_width,
                                  p.expected_height);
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
    case import_screen_picture:  // taken by the screen's import before this
    case import_ok: break;
    }
    return report_failure(text_picture_damaged, file, "?");
}

// The project's ROM, read once for every palette a job takes from it.
struct loaded_rom {
    rom_file rom;
    bool read = false;
};

int resolve_palette_reading(const picture_palette_choice& choice, int bpp, const std::string& rom_path, palette& out,
                            std::vector<file_identity>& inputs, loaded_rom* loaded = nullptr,
                            std::vector<std::string>* warnings = nullptr)
{
    if (choice.source == palette_grey) {
        out = grey_ramp(bpp);
        return 0;
    }
    if (choice.source == palette_from_file) {
        palette_colours colours;
        std::vector<std::string> said;
        if (read_palette_file(choice.file, static_cast<palette_raw_reading>(choice.raw_reading), colours, &inputs,
                              &said) != 0)
            return 1;
        // A file read for several depths or rows warns once.
        if (warnings)
            for (std::string& text : said)
                if (std::find(warnings->begin(), warnings->end(), text) == warnings->end())
                    warnings->push_back(std::move(text));
        return palette_row_of(colours, choice.file, bpp, choice.row, out);
    }
    loaded_rom own;
    if (!loaded)
        loaded = &own;
    // Insertion's messages, without its line about a copier header.
    if (!loaded->read && report_rom_read(read_rom_file_quietly(rom_path, loaded->rom), rom_path) != 0)
        return 1;
    loaded->read = true;
    const rom_file& rom = loaded->rom;
    size_t offset = hirom_to_offset(choice.rom_address);
    size_t needed = snes_palette_bytes_needed(bpp, choice.row);
    if (offset > rom.image_size() || rom.image_size() - offset < needed)
        return report_failure(text_palette_outside_rom, choice.rom_address, choice.row, 1 << bpp);
    palette_from_snes(rom.image() + offset, needed, bpp, choice.row, out);
    return 0;
}

// The palettes of a job, each resolved once (a file read, the ROM read once);
// the colours stay where they are while the job runs.
struct palette_cache {
    struct entry {
        picture_palette_choice choice;
        int bpp = 0;
        palette colours;
    };
    std::deque<entry> entries;
    loaded_rom rom;
    const std::string* rom_path = nullptr;
    std::vector<file_identity>* inputs = nullptr;
    std::vector<std::string>* warnings = nullptr;  // the palette files' warnings, when wanted

    // Returns the colours, or null with the failure reported.
    const palette* find(const picture_palette_choice& choice, int bpp)
    {
        for (const entry& e : entries)
            if (e.bpp == bpp && e.choice == choice && e.choice.raw_reading == choice.raw_reading)
                return &e.colours;
        entry added;
        added.choice = choice;
        added.bpp = bpp;
        if (resolve_palette_reading(choice, bpp, *rom_path, added.colours, *inputs, &rom, warnings) != 0)
            return nullptr;
        entries.push_back(std::move(added));
        return &entries.back().colours;
    }
};

// The form given is kept: a palette file's path must fit in a line of graficos.ini.
int check_storable(const picture_form_choice& form)
{
    if (form.palette && form.palette->source == palette_from_file && !storable_palette_path(form.palette->file))
        return report_failure(text_settings_path_not_storable, form.palette->file.c_str());
    return 0;
}

// A job's palettes: read through the project's ROM, each file read one of
// its inputs, their warnings kept for the report.
void open_palettes(palette_cache& palettes, const project_reading& reading, std::vector<file_identity>& inputs,
                   pictures_report* report)
{
    palettes.rom_path = &reading.rom_path;
    palettes.inputs = &inputs;
    palettes.warnings = report ? &report->palette_warnings : nullptr;
}

// The folder a job writes into, named in its report, must be a folder or missing.
int start_writing_into(const char* folder, pictures_report* report)
{
    if (report)
        report->place = folder;
    return check_folder(folder);
}

int export_checked(const picture_export_options& options, pictures_report* report)
{
    project_reading reading;
    std::vector<size_t> chosen;
    if (select_entries(options.graphics, reading, chosen) != 0)
        return 1;
    settings_file settings;
    if (read_settings_file(reading, settings, report) != 0)
        return 1;
    const bool keep_form = !options.form.empty();
    if (keep_form && check_storable(options.form) != 0)
        return 1;
    std::vector<file_identity> inputs = project_files(reading);
    palette_cache palettes;
    open_palettes(palettes, reading, inputs, report);
    if (start_writing_into(pictures_folder, report) != 0)
        return 1;
    // Every picture is made, and every output checked, before the first is written.
    std::vector<planned_output> outputs;
    std::vector<std::vector<uint8_t>> sources;
    std::vector<graphic_settings> forms;
    std::vector<bool> edited_screens;  // per output: a screen whose picture there holds an edit
    outputs.reserve(chosen.size() + 1);
    sources.reserve(chosen.size());
    forms.reserve(chosen.size());
    for (size_t index : chosen) {
        const project_entry& entry = reading.entries[index];
        const std::string& name = entry.pointer_text;
        graphic_settings form = picture_form(entry.address, find_graphic_settings(settings.list, entry.address),
                                             options.form);
        if (form.arrangement.arranged) {
            // A screen: its tiles through its map, in all the palette's rows.
            planned_output output;
            bool edited = false;
            screen_report screen;
            if (plan_screen_export(entry, form, reading, inputs, options.keep_edited_pictures, output, edited,
                                   &screen) != 0)
                return 1;
            if (report && !screen.placeholders.empty())
                report->placeholders.push_back({output.path, screen.placeholders});
            outputs.push_back(std::move(output));
            sources.emplace_back();
            forms.push_back(form);
            edited_screens.push_back(edited);
            continue;
        }
        const palette* colours = palettes.find(form.palette, form.bpp);
        if (!colours)
            return 1;
        std::string source = graphic_file_path(name);
        std::vector<uint8_t> bytes;
        if (read_input(source, bytes, inputs) != 0)
            return 1;
        uint32_t width = 0, height = 0;
        if (!picture_fits(bytes.size(), form.bpp, form.tiles_per_row, width, height))
            return report_failure(text_picture_too_many_pixels, source.c_str(), static_cast<unsigned long>(bytes.size()),
                                  form.bpp, form.tiles_per_row, width, height,
                                  static_cast<unsigned long>(largest_picture_pixels));
        planned_output output;
        output.path = picture_file_path(name);
        std::string fault;
        if (png_from_graphic(bytes.data(), bytes.size(), name, form.bpp, form.tiles_per_row, *colours, output.bytes,
                             fault) != 0)
            return report_failure(text_picture_encode_failed, source.c_str(), fault.c_str());
        outputs.push_back(std::move(output));
        sources.push_back(std::move(bytes));
        forms.push_back(form);
        edited_screens.push_back(false);
    }
    if (options.keep_edited_pictures) {
        std::vector<std::string> edited;
        for (size_t k = 0; k < outputs.size(); ++k)
            if (forms[k].arrangement.arranged ? edited_screens[k]
                                              : kind_of_path(outputs[k].path.c_str()) == path_regular &&
                                                    !picture_holds(outputs[k].path, reading.entries[chosen[k]].pointer_text,
                                                                   sources[k], outputs[k].bytes))
                edited.push_back(outputs[k].path);
        if (!edited.empty()) {
            if (check_outputs(outputs, reading.rom_path, inputs) != 0)
                return 1;
            std::string names = first_file_names(edited);
            if (report)
                report->edited_files = edited;
            if (edited.size() == 1)
                return report_failure(text_edited_picture, names.c_str());
            return report_failure(text_edited_pictures, static_cast<int>(edited.size()), names.c_str());
        }
    }
    // The form given is kept for the graphics exported, after their pictures:
    // a picture carries its own form, so a failure between the renames loses nothing.
    const size_t pictures = outputs.size();
    if (keep_form) {
        for (const graphic_settings& form : forms)
            put_graphic_settings(settings.list, form);
        std::string text = graphic_settings_text(settings.list);
        if (!settings.exists || text != std::string(settings.bytes.begin(), settings.bytes.end())) {
            planned_output file;
            file.path = graphic_settings_file_name;
            file.bytes.assign(text.begin(), text.end());
            outputs.push_back(std::move(file));
        }
    }
    if (check_outputs(outputs, reading.rom_path, inputs) != 0)
        return 1;
    // graficos.ini is the user's to edit too: a hand-made or hand-edited one
    // (its comments would go) is rewritten only when told, like an edited picture.
    written_record record;
    std::vector<file_replacement> settings_written;
    if (outputs.size() > pictures) {
        const planned_output& file = outputs.back();
        settings_written.push_back(file_replacement{file.path, file.bytes.data(), file.bytes.size()});
        record = read_written_record();
        // No version before the record wrote graficos.ini: one it does not name is the user's.
        std::vector<std::string> changed = changed_since_written(record, settings_written, true);
        if (!changed.empty() && options.keep_edited_pictures)
            return refuse_changed_files(changed, report);
    }
    int result = write_outputs(outputs, pictures_folder, report);
    if (result == 0 && !settings_written.empty())
        note_written(record, settings_written);
    if (report) {
        report->written = std::min(report->written, static_cast<int>(pictures));
        if (result == 0 && keep_form)
            report->settings_kept = static_cast<int>(forms.size());
    }
    return result;
}

int import_checked(const picture_import_options& options, pictures_report* report)
{
    project_reading reading;
    std::vector<size_t> chosen;
    if (select_entries(options.graphics, reading, chosen) != 0)
        return 1;
    settings_file settings;
    if (read_settings_file(reading, settings, report) != 0)
        return 1;
    std::vector<file_identity> inputs = project_files(reading);
    palette_cache palettes;
    open_palettes(palettes, reading, inputs, report);
    if (start_writing_into(graphics_folder, report) != 0)
        return 1;
    // Nothing to import is a mistake to name, not a success that wrote none.
    if (options.graphics.empty() && kind_of_path(pictures_folder) == path_absent)
        return report_failure(text_pictures_folder_missing, pictures_folder);
    // Everything is read and checked before the first graphic file is replaced.
    std::vector<planned_output> outputs;
    std::vector<uint8_t> png;
    std::vector<std::string> other_rows;  // pictures with other rows of tiles, refused without resize
    std::string other_rows_message;
    for (size_t index : chosen) {
        const std::string& name = reading.entries[index].pointer_text;
        std::string source = picture_file_path(name);
        if (options.graphics.empty() && kind_of_path(source.c_str()) == path_absent)
            continue;  // not exported, or not meant to come back
        if (read_input(source, png, inputs) != 0)
            return 1;
        planned_output output;
        output.path = graphic_file_path(name);
        // A picture without the export's record keeps the file's length and tail.
        std::vector<uint8_t> existing;
        bool existing_read = false, has_existing = false;
        auto existing_file = [&]() -> const std::vector<uint8_t>* {
            if (!existing_read)
                has_existing = kind_of_path(output.path.c_str()) == path_regular &&
                               read_regular_file(output.path.c_str(), largest_picture_input, existing) == file_ok;
            existing_read = true;
            return has_existing ? &existing : nullptr;
        };
        graphic_import_problem problem;
        graphic_import_status status = graphic_from_png(png.data(), png.size(), name, options.bpp, output.bytes,
                                                        problem, options.bpp != 0 ? existing_file() : nullptr,
                                                        nullptr, options.resize);
        if (status == import_screen_picture) {
            // A screen writes its tiles (and with retile its map) instead.
            screen_report screen;
            if (plan_screen_import(source, png, options.retile, options.room, reading, inputs, outputs, &screen) != 0)
                return 1;
            if (report && screen.tiles_after > screen.tiles_before)
                report->grown.push_back({screen.tiles_path, screen.tiles_before, screen.tiles_after});
            if (report)
                ++report->screens;
            continue;
        }
        // Without the export's record, the graphic's settings give the depth
        // and the colours (an editor may have kept them but dropped the record).
        const graphic_settings* own = find_graphic_settings(settings.list, reading.entries[index].address);
        if (own && (status == import_needs_depth || (problem.without_record && status == import_colour_not_in_palette))) {
            int depth = options.bpp != 0 ? options.bpp : own->bpp;
            const palette* colours = nullptr;
            if (depth == own->bpp && own->palette.source != palette_grey &&
                !(colours = palettes.find(own->palette, own->bpp)))
                return 1;
            graphic_import_problem own_problem;
            status = graphic_from_png(png.data(), png.size(), name, depth, output.bytes, own_problem, existing_file(),
                                      colours, options.resize);
            // An editor's grey version of the graphic is read by the grey ramp.
            if (status == import_colour_not_in_palette && colours) {
                graphic_import_problem grey_problem;
                status = graphic_from_png(png.data(), png.size(), name, depth, output.bytes, grey_problem,
                                          existing_file(), nullptr, options.resize);
                if (status != import_ok)
                    status = own_problem.status;
                else
                    own_problem = grey_problem;
            }
            problem = own_problem;
        }
        if (status != import_ok) {
            // Other whole rows of tiles: a graphic that grows or shrinks, which --resize allows.
            if (status == import_size_differs && !problem.without_record &&
                problem.found_width == problem.expected_width && problem.found_height % tile_side == 0 &&
                problem.found_height > 0) {
                // Every such picture is named (the dialog asks about all); the first one's message stands.
                if (other_rows.empty()) {
                    const unsigned found = problem.found_height / tile_side;
                    const unsigned exported = problem.expected_height / tile_side;
                    other_rows_message = format_text(text_picture_other_rows, source.c_str(), found,
                                                     agreeing(found, text_tile_row, text_tile_rows), exported,
                                                     agreeing(exported, text_tile_row, text_tile_rows));
                }
                other_rows.push_back(source);
                continue;
            }
            return report_import_problem(source, problem);
        }
        if (report && problem.without_record)
            report->unchecked_colours.push_back(source);
        if (report && problem.other_rows)
            report->resized.push_back(output.path);
        // A screen's tiles may be this graphic too: the changes of both are kept.
        std::vector<uint8_t> base;
        if (std::any_of(outputs.begin(), outputs.end(),
                        [&](const planned_output& other) { return other.path == output.path; }))
            read_regular_file(output.path.c_str(), largest_picture_input, base);
        if (add_picture_output(outputs, std::move(output), base) != 0)
            return 1;
    }
    if (!other_rows.empty()) {
        if (report)
            report->other_rows = other_rows;
        return report_failure("%s", other_rows_message.c_str());
    }
    if (check_outputs(outputs, reading.rom_path, inputs) != 0)
        return 1;
    return write_outputs_unless_changed(outputs, graphics_folder, options.force, report);
}

int catalogue_checked(const picture_form_choice& given, bool replace_changed, pictures_report* report)
{
    project_reading reading;
    std::vector<size_t> chosen;
    if (select_entries({}, reading, chosen) != 0)
        return 1;
    settings_file settings;
    if (read_settings_file(reading, settings, report) != 0)
        return 1;
    std::vector<file_identity> inputs = project_files(reading);
    palette_cache palettes;
    open_palettes(palettes, reading, inputs, report);
    // A palette given is every graphic's in the 2bpp and 4bpp columns, as it
    // always was; otherwise each graphic's own, and grey for the rest.
    const bool palette_given = given.palette || given.palette_row;
    picture_palette_choice page_choice;
    if (given.palette)
        page_choice = *given.palette;
    if (given.palette_row)
        page_choice.row = *given.palette_row;
    const palette* two_bpp = palettes.find(page_choice, 2);
    const palette* four_bpp = two_bpp ? palettes.find(page_choice, 4) : nullptr;
    if (!four_bpp)
        return 1;
    // The map of the ROM at the top; without the ROM the page says why.
    const catalogue_space space = catalogue_space_of_project();
    // Where each record's stream lies now: after an insertion the ROM, not
    // what data.xml recorded at extraction, tells it.
    std::map<uint32_t, const catalogue_record*> record_now;
    for (const catalogue_record& record : space.records)
        record_now[record.record] = &record;
    std::vector<std::vector<uint8_t>> contents(chosen.size()), screens(chosen.size()), sheets(chosen.size());
    std::vector<catalogue_graphic> graphics(chosen.size());
    for (size_t k = 0; k < chosen.size(); ++k) {
        const project_entry& entry = reading.entries[chosen[k]];
        std::string path = graphic_file_path(entry.pointer_text);
        if (read_input(path, contents[k], inputs) != 0)
            return 1;
        catalogue_graphic& graphic = graphics[k];
        graphic.file_name = graphic_file_name(entry.pointer_text);
        graphic.record_text = entry.pointer_text;
        graphic.record_address = entry.address;
        graphic.has_rom_address = entry.has_pos_data;
        graphic.rom_address = entry.pos_data;
        graphic.has_packed_size = entry.has_size_data;
        graphic.packed_size = entry.size_data;
        auto now = record_now.find(entry.address);
        if (now != record_now.end() && now->second->decodes) {
            graphic.has_rom_address = true;
            graphic.rom_address = now->second->pointer;
            graphic.has_packed_size = true;
            graphic.packed_size = now->second->packed_size;
        }
        graphic.bytes = contents[k].data();
        graphic.size = contents[k].size();
        bool fits = catalogue_preview_fits(graphic.size);
        if (const graphic_settings* own = find_graphic_settings(settings.list, entry.address)) {
            graphic.settings_text = picture_form_text(*own);
            graphic.own_bpp = own->bpp;
            graphic.own_tiles_per_row = own->tiles_per_row;
            if (!(graphic.own_colours = palettes.find(own->palette, own->bpp)))
                return 1;
            if (own->arrangement.arranged) {
                // Its screen, beside the sheet of the tiles it draws from.
                planned_output screen;
                bool edited = false;
                if (plan_screen_export(entry, *own, reading, inputs, false, screen, edited, nullptr) != 0)
                    return 1;
                screens[k] = std::move(screen.bytes);
                std::string tiles = graphic_file_path(record_text(own->arrangement.tiles));
                for (const project_entry& other : reading.entries)
                    if (other.address == own->arrangement.tiles)
                        tiles = graphic_file_path(other.pointer_text);
                if (read_input(tiles, sheets[k], inputs) != 0)
                    return 1;
                graphic.screen_png = &screens[k];
                // The width from the PNG's header (its first chunk, IHDR, as every PNG has it).
                const std::vector<uint8_t>& made = screens[k];
                graphic.screen_width = made.size() >= 24 ? (uint32_t{made[16]} << 24 | uint32_t{made[17]} << 16 |
                                                             uint32_t{made[18]} << 8 | made[19])
                                                         : 0;
                graphic.sheet_bytes = sheets[k].data();
                graphic.sheet_size = sheets[k].size();
                picture_palette_choice first_row = own->palette;
                first_row.row = 0;
                if (!(graphic.own_colours = palettes.find(first_row, own->bpp)))
                    return 1;
            } else {
                fits = fits && catalogue_own_preview_fits(graphic.size, own->bpp, own->tiles_per_row);
            }
            // The graphic's own colours at the depths up to its own: the
            // start of its row (at a greater depth they would be a guess).
            if (!palette_given && own->palette.source != palette_grey) {
                const palette** columns[] = {&graphic.two_bpp, &graphic.four_bpp};
                for (int c = 0; c < 2; ++c) {
                    int depth = 2 * (c + 1);
                    if (depth > own->bpp)
                        continue;
                    picture_palette_choice part = own->palette;
                    part.row = (own->palette.row << own->bpp) >> depth;
                    if (!(*columns[c] = palettes.find(part, depth)))
                        return 1;
                }
            }
        }
        if (report && !fits)
            report->without_preview.push_back(path);
    }
    std::vector<planned_output> outputs(1);
    outputs[0].path = catalogue_file_name;
    std::string page;
    std::string fault;
    if (catalogue_page(graphics, *two_bpp, *four_bpp, space, page, fault) != 0)
        return report_failure(text_picture_encode_failed, catalogue_file_name, fault.c_str());
    outputs[0].bytes.assign(page.begin(), page.end());
    if (report)
        report->place = catalogue_file_name;
    if (check_outputs(outputs, reading.rom_path, inputs) != 0)
        return 1;
    if (write_outputs_unless_changed(outputs, nullptr, replace_changed, report) != 0)
        return 1;
    if (report)
        report->written = static_cast<int>(graphics.size());
    return 0;
}

// The records a settings job works on: those data.xml lists and those only
// graficos.ini has, ascending.
int select_settings(const std::vector<std::string>& names, const project_reading& reading,
                    const settings_file& settings, std::vector<uint32_t>& chosen)
{
    std::vector<uint32_t> addresses;
    for (const project_entry& entry : reading.entries)
        addresses.push_back(entry.address);
    for (const graphic_settings& own : settings.list)
        addresses.push_back(own.address);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    std::vector<bool> wanted;
    if (pick_addresses(names, addresses, wanted) != 0)
        return 1;
    for (size_t i = 0; i < addresses.size(); ++i)
        if (wanted[i] && (!names.empty() || find_graphic_settings(settings.list, addresses[i])))
            chosen.push_back(addresses[i]);
    return 0;
}

int list_checked(const std::vector<std::string>& names, std::vector<listed_settings>& list, pictures_report* report)
{
    project_reading reading;
    settings_file settings;
    std::vector<uint32_t> chosen;
    if (read_picture_project(reading) != 0 || read_settings_file(reading, settings, report) != 0 ||
        select_settings(names, reading, settings, chosen) != 0)
        return 1;
    list.clear();
    for (uint32_t address : chosen) {
        listed_settings item;
        item.record = record_text(address);
        const graphic_settings* own = find_graphic_settings(settings.list, address);
        item.has_settings = own != nullptr;
        item.form = picture_form(address, own, picture_form_choice());
        item.listed = std::any_of(reading.entries.begin(), reading.entries.end(),
                                  [&](const project_entry& e) { return e.address == address; });
        list.push_back(item);
    }
    return 0;
}

int reset_checked(const std::vector<std::string>& names, pictures_report* report)
{
    project_reading reading;
    settings_file settings;
    std::vector<uint32_t> chosen;
    if (read_picture_project(reading) != 0 || read_settings_file(reading, settings, report) != 0 ||
        select_settings(names, reading, settings, chosen) != 0)
        return 1;
    int dropped = 0;
    for (uint32_t address : chosen)
        if (drop_graphic_settings(settings.list, address))
            ++dropped;
    if (report)
        report->place = graphic_settings_file_name;
    if (dropped == 0)
        return 0;
    std::vector<planned_output> outputs(1);
    outputs[0].path = graphic_settings_file_name;
    std::string text = graphic_settings_text(settings.list);
    outputs[0].bytes.assign(text.begin(), text.end());
    if (check_outputs(outputs, reading.rom_path, project_files(reading)) != 0 ||
        write_outputs(outputs, nullptr, nullptr) != 0)
        return 1;
    if (report)
        report->settings_kept = dropped;
    return 0;
}

// A job whose buffers found no memory fails with the message for it.
template <typename job>
int without_exceptions(job run)
{
    try {
        return run();
    } catch (const std::bad_alloc&) {
        return report_failure(text_no_memory);
    }
}

}  // namespace

int resolve_palette(const picture_palette_choice& choice, int bpp, const std::string& rom_path, palette& out)
{
    std::vector<file_identity> inputs;
    return without_exceptions([&] { return resolve_palette_reading(choice, bpp, rom_path, out, inputs); });
}

int export_pictures(const picture_export_options& options, pictures_report* report)
{
    if (report)
        *report = pictures_report{};
    return without_exceptions([&] { return export_checked(options, report); });
}

int import_pictures(const picture_import_options& options, pictures_report* report)
{
    if (report)
        *report = pictures_report{};
    return without_exceptions([&] { return import_checked(options, report); });
}

int write_catalogue(const picture_form_choice& palette_choice, pictures_report* report, bool replace_changed)
{
    if (report)
        *report = pictures_report{};
    return without_exceptions([&] { return catalogue_checked(palette_choice, replace_changed, report); });
}

int write_catalogue(const picture_palette_choice& palette_for_all, pictures_report* report, bool replace_changed)
{
    picture_form_choice given;
    given.palette = palette_for_all;
    given.palette_row = palette_for_all.row;
    return write_catalogue(given, report, replace_changed);
}

int list_picture_settings(const std::vector<std::string>& graphics, std::vector<listed_settings>& list,
                          pictures_report* report)
{
    if (report)
        *report = pictures_report{};
    return without_exceptions([&] { return list_checked(graphics, list, report); });
}

int reset_picture_settings(const std::vector<std::string>& graphics, pictures_report* report)
{
    if (report)
        *report = pictures_report{};
    return without_exceptions([&] { return reset_checked(graphics, report); });
}

graphic_settings picture_form(uint32_t address, const graphic_settings* own, const picture_form_choice& choice)
{
    graphic_settings form;
    if (own)
        form = *own;
    form.address = address;
    if (choice.bpp)
        form.bpp = *choice.bpp;
    if (choice.tiles_per_row)
        form.tiles_per_row = *choice.tiles_per_row;
    if (choice.palette) {
        int row = form.palette.row;
        form.palette = *choice.palette;
        form.palette.row = row;
    }
    if (choice.palette_row)
        form.palette.row = *choice.palette_row;
    if (choice.arrangement)
        form.arrangement = *choice.arrangement;
    return form;
}

namespace {

// A screen's form: its tiles and where its map lies.
std::string arrangement_text(const graphic_settings& form)
{
    const graphic_arrangement& a = form.arrangement;
    std::string map;
    switch (a.map) {
    case arrangement_map_self: map = text_form_map_self; break;
    case arrangement_map_graphic: map = format_text(text_form_map_graphic, a.map_graphic); break;
    case arrangement_map_file: map = format_text(text_form_map_file, a.map_file.c_str()); break;
    case arrangement_map_layout: map = format_text(text_form_map_layout, a.map_file.c_str()); break;
    case arrangement_map_rom: map = format_text(text_form_map_rom, a.map_rom_address, a.map_rom_size); break;
    }
    std::string text = format_text(text_form_screen, form.bpp, a.tiles, map.c_str(), a.map_width, a.tile_base);
    switch (form.palette.source) {
    case palette_from_file: return text + format_text(text_form_screen_palette_file, form.palette.file.c_str());
    case palette_from_rom: return text + format_text(text_form_screen_palette_rom, form.palette.rom_address);
    case palette_grey: break;
    }
    return text + text_form_palette_grey;
}

}  // namespace

std::string picture_form_text(const graphic_settings& form)
{
    if (form.arrangement.arranged)
        return arrangement_text(form);
    std::string text = form.tiles_per_row == 1 ? format_text(text_form_shape_one, form.bpp)
                                               : format_text(text_form_shape, form.bpp, form.tiles_per_row);
    switch (form.palette.source) {
    case palette_from_file:
        return text + format_text(text_form_palette_file, form.palette.file.c_str(), form.palette.row);
    case palette_from_rom:
        return text + format_text(text_form_palette_rom, form.palette.rom_address, form.palette.row);
    case palette_grey:
        break;
    }
    return text + text_form_palette_grey;
}

/*
 * Describes the dialog's menu as constant tables and carries out what the items do. menu_command
 * finds the item by id, then flips a session flag or calls the item's handler, and menu_refresh
 * brings greying, check marks and status line up to date. Job handlers run their workflow through
 * run_busy, directly or by way of dialog_insertion, show a failure in a box and in many cases
 * leave a result in session.job_line. Some jobs stop to report files they would replace; the
 * handler then asks the user and runs the job again with permission set.
 */
#include "app/dialog_menu.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/app_texts.h"
#include "app/dialog.h"
#include "app/globals.h"
#include "base/counts.h"
#include "base/files.h"
#include "base/messages.h"
#include "base/version.h"
#include "patch/patch_formats.h"
#include "project/project_texts.h"
#include "rom/internal_header.h"
#include "workflows/releases/patch_files.h"
#include "workflows/releases/release.h"
#include "workflows/rom_jobs/rom_jobs_texts.h"

namespace {

// Asks the platform whether the matching button is enabled, so an item and its button cannot
// follow different rules. The dialog's controls must therefore be up to date before menu_refresh
// or menu_command calls this.
bool requirement_met(menu_platform& ui, menu_requirement need)
{
    switch (need) {
    case needs_rom: return ui.control_enabled(control_extract);
    case needs_project: return ui.control_enabled(control_compress);
    case needs_nothing: break;
    }
    return true;
}

// The folder a save or open chooser starts in: path up to its last separator,
// without it; empty (the platform's choice) when path names no folder.
std::string chooser_folder_of(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The size of a ROM that was not loaded, which tells its copier header; -1 when unread.
long long probe_rom_size(const std::string& path)
{
    // The whole file is read to learn its length, so status_line keeps the result in the session
    // instead of calling this at each refresh.
    std::vector<uint8_t> bytes;
    if (read_regular_file(path.c_str(), largest_rom_file, bytes) != file_ok)
        return -1;
    return static_cast<long long>(bytes.size());
}

// Shows the message that report_failure or a job left pending, so a caller must come here before
// clear_failure discards it.
void show_failure(menu_platform& ui)
{
    ui.icon_box(take_pending_message(), text_message_caption, box_icon_error);
}

// The ROM data.xml names, or empty (with the reason pending) when there is none to be read.
std::string project_rom_path()
{
    bool found = false;
    std::string rom_path;
    if (read_startup_project(project_file_name, found, rom_path) != 0)
        return std::string();
    // A missing project is no error for read_startup_project, so its message has to be made here
    // for the caller's show_failure.
    if (!found) {
        report_failure("%s", text_project_missing);
        return std::string();
    }
    return rom_path;
}

// The chooser may have moved the current directory; the jobs work in the working folder.
void back_to_working_folder(dialog_platform& ui)
{
    if (!working_folder.empty())
        ui.set_current_directory(working_folder.c_str());
}

void save_as_command(menu_platform& ui)
{
    clear_failure();
    std::string rom_path = project_rom_path();
    if (rom_path.empty())
        return show_failure(ui);
    save_chooser_request request{text_save_as_title,           text_chooser_filter_name,
                                 text_chooser_filter_patterns, text_save_as_default_extension,
                                 chooser_folder_of(rom_path),          translated_rom_name(rom_path)};
    std::string output;
    bool chosen = ui.choose_save_path(request, output);
    // Comes before the cancel test because a cancelled chooser may have moved the directory as
    // well.
    back_to_working_folder(ui);
    if (!chosen)
        return;
    // dialog_insertion works from insert_settings, so the edit fields have to be read before it.
    read_insertion_fields(ui);
    if (dialog_insertion(ui, output) == 0)
        ui.message_box(text_compress_success, text_message_caption);
    else
        show_failure(ui);
}

// Takes off the folders and the last extension: "roms/game.v1.sfc" becomes "game.v1". A dot in
// first place is kept, so ".sfc" does not become an empty name.
std::string stem_of(const std::string& path)
{
    std::string name = file_name_of(path);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

void make_patch_command(menu_platform& ui)
{
    clear_failure();
    std::string rom_path = project_rom_path();
    if (rom_path.empty())
        return show_failure(ui);
    const patch_format_row& format = patch_format_info(dialog_patch_format);
    // Static: the platform may keep the request's texts.
    static const std::string filter_name = format_text(text_patch_format_filter_name, format.name, format.extension);
    static const std::string patterns = std::string("*.") + format.extension;
    save_chooser_request request{text_make_patch_title, filter_name.c_str(), patterns.c_str(), format.extension,
                                 chooser_folder_of(rom_path), stem_of(rom_path) + "." + format.extension};
    std::string output;
    bool chosen = ui.choose_save_path(request, output);
    back_to_working_folder(ui);
    if (!chosen)
        return;
    read_insertion_fields(ui);
    insert_report report;
    if (dialog_insertion(ui, std::string(), output, &report) != 0)
        return show_failure(ui);
    // Replaces the line dialog_insertion has just written, which speaks of the insertion and not
    // of the patch file. It must stay after that call.
    session.job_line =
        (takes_singular(report.patch_size) ? format_text(text_status_patch_written_one, file_name_of(output).c_str(),
                                                         static_cast<unsigned long long>(report.patch_size))
                                           : format_text(text_status_patch_written, file_name_of(output).c_str(),
                                                         static_cast<unsigned long long>(report.patch_size)));
    ui.message_box(text_compress_success, text_message_caption);
}

// The question for a release folder that holds other files.
std::string release_folder_question(const release_report& report)
{
    const std::string names = first_file_names(report.blocking);
    if (report.blocking.size() == 1)
        return format_text(text_release_folder_question_one, report.folder.c_str(), names.c_str());
    return format_text(text_release_folder_question, report.folder.c_str(), static_cast<int>(report.blocking.size()),
                       names.c_str());
}

void release_command(menu_platform& ui)
{
    clear_failure();
    release_info remembered;
    bool found = false;
    if (read_release_file(release_file_name, remembered, found) != 0)
        return show_failure(ui);
    // with_ips starts as false at each opening, as it is not taken from the remembered release
    // file.
    release_dialog_values values{remembered.name, remembered.version, remembered.authors, false};
    if (!ui.ask_release_options(values))
        return;
    release_options options;
    options.given = {values.name, values.version, values.authors};
    options.with_ips = values.with_ips;
    options.insertion.method = session.optimal ? lz_optimal : lz_fast;
    options.insertion.fix_checksum = session.fix_checksum;
    options.insertion.only_changed = session.only_changed;
    release_report report;
    int result = run_busy(ui, [&] { return make_release(options, report); });
    // A failure with an empty blocking list has another cause and goes straight to show_failure
    // below.
    if (result != 0 && !report.blocking.empty()) {
        // The folder holds other files: written only when the user says so.
        clear_failure();
        if (!ui.ask_yes_no(release_folder_question(report).c_str(), text_message_caption))
            return;
        // The job's lambda holds options by reference, so the second run sees force.
        options.force = true;
        result = run_busy(ui, [&] { return make_release(options, report); });
    }
    if (result != 0)
        return show_failure(ui);
    std::string names;
    for (const std::string& name : report.written)
        names += (names.empty() ? "" : "\n") + name;
    session.job_line = format_text(text_status_release_written, report.folder.c_str());
    ui.icon_box(format_text(text_release_written, report.folder.c_str(), names.c_str(), report.build.clean.crc32,
                            hex_text(report.build.clean.sha1).c_str())
                    .c_str(),
                text_release_title, box_icon_information);
}

void apply_patch_command(menu_platform& ui)
{
    clear_failure();
    // Static: the platform may keep the request's texts.
    static const std::string filter_name = format_text(text_patch_filter_name, patch_extension_list("*.", ",").c_str());
    static const std::string patterns = patch_extension_list("*.", ";");
    const file_chooser_request request{text_patch_chooser_title, filter_name.c_str(), patterns.c_str(), true};
    std::string patch_path;
    bool chosen = ui.choose_open_path(request, patch_path);
    back_to_working_folder(ui);
    if (!chosen)
        return;
    const std::string rom_path = snes_rom.path;
    // With "game.sfc" loaded and "fix.bps" chosen, the proposed name is "game (fix).sfc"; stem_of
    // drops folders and extensions from both.
    save_chooser_request save{text_apply_output_title, text_chooser_filter_name, text_chooser_filter_patterns,
                              text_save_as_default_extension, chooser_folder_of(rom_path),
                              stem_of(rom_path) + " (" + stem_of(patch_path) + ").sfc"};
    std::string output;
    chosen = ui.choose_save_path(save, output);
    back_to_working_folder(ui);
    if (!chosen)
        return;
    apply_patch_report report;
    if (run_busy(ui, [&] { return apply_patch_file(patch_path.c_str(), rom_path.c_str(), output.c_str(), &report); }) != 0)
        return show_failure(ui);
    session.job_line = format_text(text_status_patch_applied, file_name_of(output).c_str(),
                                   static_cast<unsigned long long>(report.output_size), report.output_crc32);
}

// The report goes to a text box and job_line is left alone, so the status line still tells of the
// last job that set it.
void rom_info_command(menu_platform& ui)
{
    clear_failure();
    rom_info_report info;
    const std::string rom_path = snes_rom.path;
    if (run_busy(ui, [&] { return describe_rom_file(rom_path.c_str(), info); }) != 0)
        return show_failure(ui);
    const std::string text = rom_info_text(info);
    ui.text_box(text.c_str(), text_rom_info_caption);
}

// Settings that data.xml no longer lists are kept; the status line names them.
std::string unlisted_settings_warning(const pictures_report& report)
{
    const std::vector<std::string>& records = report.unlisted_settings;
    if (records.empty())
        return std::string();
    std::string names;
    for (const std::string& record : records)
        names += (names.empty() ? "" : ", ") + record;
    if (takes_singular(records.size()))
        return format_text(text_status_unlisted_settings_one, names.c_str());
    return format_text(text_status_unlisted_settings, static_cast<int>(records.size()), names.c_str());
}

// The palette file's warnings (colours rounded to what the SNES shows...) after the job's line.
std::string palette_warnings(const pictures_report& report)
{
    std::string line;
    // The space stands before each warning because this text is appended straight to the job's
    // line; with no warnings nothing is added.
    for (const std::string& text : report.palette_warnings)
        line += " " + text;
    return line;
}

// The question before replacing files changed since the tool wrote them.
std::string changed_files_question(const std::vector<std::string>& changed)
{
    const std::string names = first_file_names(changed);
    if (changed.size() == 1)
        return format_text(text_overwrite_changed_file, names.c_str());
    return format_text(text_overwrite_changed_files, static_cast<int>(changed.size()), names.c_str());
}

void export_command(menu_platform& ui)
{
    // Works on a copy, so cancelling leaves the session's picture options as they were. The copy
    // is made outside the loop, so a refused round does not reset it.
    picture_dialog_values values = session.pictures;
    picture_export_options options;
    for (;;) {
        bool chosen = ui.ask_picture_options(values);
        back_to_working_folder(ui);
        if (!chosen)
            return;
        clear_failure();
        if (picture_options_from_values(values, options) == 0)
            break;
        // The dialog comes back with what the user typed, to be mended.
        show_failure(ui);
    }
    // Kept even when the export then fails or is declined, so the next opening starts from these
    // values.
    session.pictures = values;
    // Pictures edited and not imported yet are the user's work: asked first,
    // and No writes nothing.
    options.keep_edited_pictures = true;
    pictures_report report;
    if (run_busy(ui, [&] { return export_pictures(options, &report); }) != 0) {
        if (report.edited_files.empty() && report.changed_files.empty())
            return show_failure(ui);
        clear_failure();
        const std::string names = first_file_names(report.edited_files);
        // Changed files take precedence when both lists have entries, so a single question is
        // asked before the retry.
        const std::string question =
            !report.changed_files.empty() ? changed_files_question(report.changed_files)
            : report.edited_files.size() == 1
                ? format_text(text_overwrite_edited_picture, names.c_str())
                : format_text(text_overwrite_edited_pictures, static_cast<int>(report.edited_files.size()), names.c_str());
        if (!ui.ask_yes_no(question.c_str(), text_message_caption))
            return;
        options.keep_edited_pictures = false;
        // Emptied so that lists from the refused run cannot mix with the results of the second.
        report = pictures_report{};
        if (run_busy(ui, [&] { return export_pictures(options, &report); }) != 0)
            return show_failure(ui);
    }
    session.job_line = format_text(takes_singular(report.written) ? text_status_pictures_written_one : text_status_pictures_written,
                               report.written, in_working_folder(report.place).c_str()) +
                       unlisted_settings_warning(report) + palette_warnings(report);
}

// May run the job three times: as it stands, with force after a Yes to changed files, and with
// resize after a Yes to other row counts. The runs share options, so a force already granted stays
// set for the resize run.
void import_command(menu_platform& ui)
{
    clear_failure();
    pictures_report report;
    picture_import_options options;
    int result = run_busy(ui, [&] { return import_pictures(options, &report); });
    // Graphic files changed outside the tool are replaced only after a Yes.
    if (result != 0 && !report.changed_files.empty()) {
        clear_failure();
        if (!ui.ask_yes_no(changed_files_question(report.changed_files).c_str(), text_message_caption))
            return;
        options.force = true;
        report = pictures_report{};
        result = run_busy(ui, [&] { return import_pictures(options, &report); });
    }
    if (result != 0) {
        // Pictures grown or cut by rows of tiles: the graphics change size only after a Yes.
        if (report.other_rows.empty())
            return show_failure(ui);
        clear_failure();
        const std::string names = first_file_names(report.other_rows);
        const std::string question =
            report.other_rows.size() == 1
                ? format_text(text_import_other_rows_one, names.c_str())
                : format_text(text_import_other_rows, static_cast<int>(report.other_rows.size()), names.c_str());
        if (!ui.ask_yes_no(question.c_str(), text_message_caption))
            return;
        options.resize = true;
        report = pictures_report{};
        if (run_busy(ui, [&] { return import_pictures(options, &report); }) != 0)
            return show_failure(ui);
    }
    session.job_line = format_text(takes_singular(report.written) ? text_status_graphics_written_one : text_status_graphics_written,
                               report.written, in_working_folder(report.place).c_str()) +
                       unlisted_settings_warning(report);
}

// Each graphic in its own settings, as gmtool catalog without options.
void catalogue_command(menu_platform& ui)
{
    clear_failure();
    pictures_report report;
    int result = run_busy(ui, [&] { return write_catalogue(picture_form_choice{}, &report); });
    if (result != 0 && !report.changed_files.empty()) {
        clear_failure();
        if (!ui.ask_yes_no(changed_files_question(report.changed_files).c_str(), text_message_caption))
            return;
        report = pictures_report{};
        result = run_busy(ui, [&] { return write_catalogue(picture_form_choice{}, &report, true); });
    }
    if (result != 0)
        return show_failure(ui);
    // An empty place falls back to catalogue_file_name, so there is a page to open in either case.
    std::string page = in_working_folder(report.place.empty() ? catalogue_file_name : report.place);
    // Set before the page is opened: the catalogue has been written even if no program can show
    // it, and the line says so beside the failure box.
    session.job_line = format_text(takes_singular(report.written) ? text_status_catalogue_written_one : text_status_catalogue_written,
                               report.written, page.c_str()) +
                       unlisted_settings_warning(report) + palette_warnings(report);
    if (!ui.open_document(page.c_str())) {
        report_failure(text_browser_failed, page.c_str());
        show_failure(ui);
    }
}

void about_command(menu_platform& ui)
{
    ui.icon_box(format_text(text_about, gm_version).c_str(), text_about_caption, box_icon_information);
}

// Accepts digits of the base with spaces around them: " 16 " in base 10 gives 16, while "1 6",
// "-1" and, in base 16, "0x1F" are refused. value may be written even when the result is false, so
// callers must use it only after true.
bool strict_number(const std::string& text, int base, unsigned long limit, unsigned long& value)
{
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos)
        return false;
    std::string digits = text.substr(first, last - first + 1);
    // strtoul would take a sign or a "0x" prefix and stop silently at a stray character, so each
    // character is checked first.
    for (char c : digits) {
        bool digit = base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                                : (c >= '0' && c <= '9');
        if (!digit)
            return false;
    }
    // strtoul reports overflow through errno and does not reset it on success, so an old value has
    // to be cleared before the call.
    errno = 0;
    value = std::strtoul(digits.c_str(), nullptr, base);
    return errno == 0 && value <= limit;
}

void exit_command(menu_platform& ui) { dialog_close(ui); }

// The id 0 makes menu_refresh pass over it and keeps menu_item from returning it; it has neither
// flag nor handler to act on.
constexpr menu_item_layout separator{0, "", needs_nothing, nullptr, nullptr, false};
// command and option each fill one of the two action fields and leave the other null, which
// menu_command relies on when it picks between them.
constexpr menu_item_layout command(int id, const char* text, menu_requirement need, void (*handler)(menu_platform&))
{
    return {id, text, need, nullptr, handler, false};
}
constexpr menu_item_layout option(int id, const char* text, bool dialog_session::*flag)
{
    return {id, text, needs_nothing, flag, nullptr, false};
}

// The exit item is written out in full because command sets ends_dialog to false, and menu_refresh
// must not run after dialog_close.
const menu_item_layout file_items[] = {
    command(menu_save_as, text_menu_save_as, needs_project, save_as_command),
    command(menu_make_patch, text_menu_make_patch, needs_project, make_patch_command),
    command(menu_prepare_release, text_menu_prepare_release, needs_project, release_command),
    command(menu_apply_patch, text_menu_apply_patch, needs_rom, apply_patch_command),
    command(menu_rom_info, text_menu_rom_info, needs_rom, rom_info_command),
    separator,
    {menu_exit, text_menu_exit, needs_nothing, nullptr, exit_command, true},
};
const menu_item_layout picture_items[] = {
    command(menu_export_png, text_menu_export_png, needs_project, export_command),
    command(menu_import_png, text_menu_import_png, needs_project, import_command),
    separator,
    command(menu_open_catalogue, text_menu_open_catalogue, needs_project, catalogue_command),
};
const menu_item_layout option_items[] = {
    option(menu_optimal, text_menu_optimal, &dialog_session::optimal),
    option(menu_fix_checksum, text_menu_fix_checksum, &dialog_session::fix_checksum),
    option(menu_keep_backup, text_menu_keep_backup, &dialog_session::keep_backup),
    option(menu_only_changed, text_menu_only_changed, &dialog_session::only_changed),
};
const menu_item_layout help_items[] = {
    command(menu_about, text_menu_about, needs_nothing, about_command),
};
// The array's length is deduced as n, so a row added to a table is counted without a number to
// keep in step. The popup holds a pointer to the table, which must outlive it, as the static
// arrays here do.
template <size_t n>
constexpr menu_popup_layout popup(const char* text, const menu_item_layout (&items)[n])
{
    return {text, items, static_cast<int>(n)};
}
const menu_popup_layout popups[] = {
    popup(text_menu_file, file_items),
    popup(text_menu_pictures, picture_items),
    popup(text_menu_options, option_items),
    popup(text_menu_help, help_items),
};

// The item of id in the menu bar, or null.
const menu_item_layout* menu_item(int id)
{
    // Separators share id 0, so a search for it would find one and give menu_command a null
    // handler to call.
    if (id == 0)
        return nullptr;
    for (const menu_popup_layout& p : popups)
        for (int i = 0; i < p.count; ++i)
            if (p.items[i].id == id)
                return &p.items[i];
    return nullptr;
}

}  // namespace

menu_bar_layout dialog_menu_bar() { return {popups, static_cast<int>(sizeof popups / sizeof popups[0])}; }

menu_requirement menu_item_requirement(int id)
{
    const menu_item_layout* item = menu_item(id);
    return item ? item->need : needs_nothing;
}

std::string translated_rom_name(const std::string& rom_path)
{
    std::string name = file_name_of(rom_path);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name + text_save_as_suffix;
}

// options is assigned only when the values pass, so a refusal leaves the caller's options
// untouched. Fields are checked in order and the first bad one gives the message.
int picture_options_from_values(const picture_dialog_values& values, picture_export_options& options)
{
    if (values.own_settings) {
        // Default options stand for each graphic's own settings; the other fields may hold bad
        // text here without being refused.
        options = picture_export_options{};
        return 0;
    }
    unsigned long width = 0, row = 0, address = 0;
    // The limit lets through 256 and refuses 257; 0 passes strict_number and is turned away
    // separately, as a row needs at least one tile.
    if (!strict_number(values.width, 10, 256, width) || width == 0)
        return report_failure(text_bad_width, values.width.c_str());
    if (!strict_number(values.palette_row, 10, 255, row))
        return report_failure(text_bad_palette_row, values.palette_row.c_str());
    picture_export_options result;
    result.form.bpp = values.bpp == 2 || values.bpp == 8 ? values.bpp : 4;
    result.form.tiles_per_row = static_cast<int>(width);
    result.form.palette_row = static_cast<int>(row);
    picture_palette_choice source;
    source.source = values.palette;
    // Only the field of the chosen source is checked: a bad address does not matter while the
    // palette is grey or comes from a file.
    if (values.palette == palette_from_file) {
        // Spaces alone count as no file, but a name with other characters is kept as typed, spaces
        // included.
        if (values.palette_file.find_first_not_of(' ') == std::string::npos)
            return report_failure("%s", text_no_palette_file);
        source.file = values.palette_file;
    } else if (values.palette == palette_from_rom) {
        // The value may fill six hexadecimal digits: "C08000" passes, "1000000" does not.
        if (!strict_number(values.palette_address, 16, 0xFFFFFF, address))
            return report_failure(text_bad_palette_address, values.palette_address.c_str());
        source.rom_address = static_cast<uint32_t>(address);
    }
    result.form.palette = source;
    options = result;
    return 0;
}

std::string status_line()
{
    std::string line;
    if (snes_rom.path.empty()) {
        line = text_status_no_rom;
    } else {
        long long size = -1;
        if (snes_rom.data != nullptr) {
            size = snes_rom.size;
        } else {
            // The size is read once per path, since this runs at each refresh. A failed read is
            // remembered too, as -1, and is tried again only after the path changes or menu_start
            // resets the session.
            if (session.probed_path != snes_rom.path) {
                session.probed_path = snes_rom.path;
                session.probed_size = probe_rom_size(snes_rom.path);
            }
            size = session.probed_size;
        }
        std::string name = file_name_of(snes_rom.path);
        const uint64_t file_size = static_cast<uint64_t>(size);
        // Must come before the header tests: -1 cast to uint64_t is a huge size that would be
        // judged as a real one.
        if (size < 0)
            line = format_text(text_status_rom_unread, name.c_str());
        else if (copier_header_of(file_size) == copier_header_present)
            line = format_text(text_status_rom_header, name.c_str());
        else if (copier_header_of(file_size) == copier_header_odd_size)
            line = format_text(text_status_rom_odd_size, name.c_str(),
                               static_cast<unsigned long long>(bytes_past_banks(file_size)));
        else
            line = format_text(text_status_rom_plain, name.c_str());
    }
    if (!session.job_line.empty())
        line += "\n" + session.job_line;
    return line;
}

void menu_refresh(menu_platform& ui)
{
    menu_bar_layout bar = dialog_menu_bar();
    for (int p = 0; p < bar.count; ++p) {
        for (int i = 0; i < bar.popups[p].count; ++i) {
            const menu_item_layout& item = bar.popups[p].items[i];
            if (item.id == 0)
                continue;
            ui.enable_menu_item(item.id, requirement_met(ui, item.need));
            // Only option items carry a flag; reading through the null pointer of a command item
            // would be undefined.
            if (item.option)
                ui.check_menu_item(item.id, session.*item.option);
        }
    }
    ui.set_status_text(status_line().c_str());
}

void menu_start(menu_platform& ui)
{
    // Brings back the default flags and picture values and forgets the last job and the remembered
    // ROM size. It has to precede menu_refresh, which shows this state.
    session = dialog_session{};
    menu_refresh(ui);
}

bool menu_command(menu_platform& ui, int id)
{
    const menu_item_layout* item = menu_item(id);
    if (!item)
        return false;
    // A greyed item sends nothing, and nothing starts while a job runs.
    if (session.busy || !requirement_met(ui, item->need))
        return true;
    // The flag is a pointer to member, so one line serves the four options; commands have none and
    // go to their handler.
    if (item->option)
        session.*item->option = !(session.*item->option);
    else
        item->handler(ui);
    // A handler can change the ROM state or job_line, so the display is refreshed whatever the
    // outcome, unless the item closes the dialog.
    if (!item->ends_dialog)
        menu_refresh(ui);
    return true;
}

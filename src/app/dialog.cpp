#include "app/dialog.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "app/dialog_jobs.h"
#include "app/globals.h"
#include "base/messages.h"
#include "project/project_file.h"
#include "project/project_texts.h"
#include "rom/snes_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"
#include "workflows/rom_jobs/rom_jobs_texts.h"

namespace {

void enable_insertion(dialog_platform& ui)
{
    ui.enable_control(control_compress, true);
    ui.enable_control(control_position, true);
    ui.enable_control(control_max_size, true);
}

// The chooser may have moved the current directory; data.xml and arquivos are
// always taken in the folder the program started in.
void restore_working_folder(dialog_platform& ui)
{
    if (!working_folder.empty())
        ui.set_current_directory(working_folder.c_str());
}

void accept_rom(dialog_platform& ui)
{
    ui.enable_control(control_extract, true);
    restore_working_folder(ui);
    if (ui.folder_exists(graphics_folder))
        enable_insertion(ui);
}

// Shows the refusal already in error_text, then leaves only "Selecionar ROM"
// usable: nothing may read the refused image until a ROM is accepted.
void refuse_rom(dialog_platform& ui)
{
    show_shared_message(ui);
    ui.enable_control(control_compress, false);
    ui.enable_control(control_position, false);
    ui.enable_control(control_max_size, false);
    ui.enable_control(control_extract, false);
}

// The question for the edited files that extraction refused to overwrite.
std::string overwrite_question(const std::vector<std::string>& edited)
{
    const std::string names = first_file_names(edited);
    if (edited.size() == 1)
        return format_text(text_overwrite_edited_graphic, names.c_str());
    return format_text(text_overwrite_edited_graphics, static_cast<int>(edited.size()), names.c_str());
}

enum extraction_outcome { extraction_done = 0, extraction_failed = 1, extraction_declined = 2 };

// Extraction that keeps edited graphic files unless the user says to overwrite
// them; declined means the user answered No and nothing was written.
extraction_outcome extract_asking(dialog_platform& ui)
{
    extract_options keep;
    keep.keep_edited_files = true;
    extract_report report;
    if (dialog_extraction(ui, keep, report) == 0)
        return extraction_done;
    if (report.edited_files.empty())
        return extraction_failed;
    clear_failure();  // the refusal's text gives way to the question
    if (!ui.ask_yes_no(overwrite_question(report.edited_files).c_str(), text_message_caption))
        return extraction_declined;
    extract_report overwritten;
    return dialog_extraction(ui, extract_options{}, overwritten) == 0 ? extraction_done : extraction_failed;
}

void read_edit_field(dialog_platform& ui, int id, uint32_t& value)
{
    char text[edit_text_capacity] = {};
    ui.get_control_text(id, text, edit_text_capacity);
    text[edit_text_capacity - 1] = '\0';
    read_hex(text, value);
}

}  // namespace

void show_shared_message(dialog_platform& ui)
{
    ui.message_box(take_pending_message(), text_message_caption);
}

void dialog_start(dialog_platform& ui)
{
    ui.set_control_text(control_position, text_default_position);
    ui.set_control_text(control_max_size, text_default_max_size);

    bool found = false;
    std::string rom_path;
    if (read_startup_project(project_file_name, found, rom_path) != 0) {
        // An unusable project is reported and the run goes on as without one.
        show_shared_message(ui);
        return;
    }
    if (!found)
        return;
    // Only the path: the image is loaded (and checked) when extraction needs it.
    set_path(snes_rom, rom_path.c_str());
    ui.enable_control(control_extract, true);
    ui.enable_control(control_compress, true);
    ui.enable_control(control_position, true);
    ui.enable_control(control_max_size, true);
}

void select_rom(dialog_platform& ui)
{
    const file_chooser_request request{text_chooser_title, text_chooser_filter_name,
                                       text_chooser_filter_patterns, true};
    char path[chooser_path_capacity] = {};
    if (!ui.choose_file(request, path, chooser_path_capacity)) {
        restore_working_folder(ui);
        return;
    }
    path[chooser_path_capacity - 1] = '\0';
    // The chosen file is read beside the ROM in use: a refusal leaves that ROM,
    // the buttons and the status line as they were, so the project goes on.
    rom_image chosen;
    chosen.has_copier_header = snes_rom.has_copier_header;  // the flag stays set for the run, as loading keeps it
    if (open_game_rom(chosen, path) != 0) {
        show_shared_message(ui);
        restore_working_folder(ui);
        return;
    }
    swap_images(snes_rom, chosen);  // chosen takes the old image, freed with it
    accept_rom(ui);
}

void extract_command(dialog_platform& ui)
{
    // A project read at start-up gave only the ROM's path: load and check it as
    // if the user had chosen it, so extraction never reads an empty image.
    if (snes_rom.data == nullptr) {
        const std::string recorded = snes_rom.path;
        if (open_game_rom(snes_rom, recorded.c_str()) != 0) {
            refuse_rom(ui);
            return;
        }
        accept_rom(ui);
    }
    extraction_outcome extracted = extract_asking(ui);
    if (extracted == extraction_done)
        enable_insertion(ui);
    else if (extracted == extraction_failed)
        show_shared_message(ui);
}

void read_insertion_fields(dialog_platform& ui)
{
    read_edit_field(ui, control_position, insert_settings.compressed_data_position);
    read_edit_field(ui, control_max_size, insert_settings.max_compressed_size);
}

void insert_command(dialog_platform& ui)
{
    read_insertion_fields(ui);
    insert_report report;
    if (dialog_insertion(ui, std::string(), std::string(), &report) != 0)
        show_shared_message(ui);
    else if (report.nothing_changed)
        ui.message_box(format_text(text_nothing_changed, report.rom_path.c_str()).c_str(), text_message_caption);
    else
        ui.message_box(text_compress_success, text_message_caption);
}

bool dialog_command(dialog_platform& ui, int id)
{
    switch (id) {
    case control_select_rom:
        select_rom(ui);
        return true;
    case control_extract:
        extract_command(ui);
        return true;
    case control_compress:
        insert_command(ui);
        return true;
    default:
        return false;
    }
}

void dialog_close(dialog_platform& ui) { ui.end_dialog(0); }

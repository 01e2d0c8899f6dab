// The jobs that both the dialog's buttons and its menu start, with the
// options the dialog keeps while it is open (its session): insertion and
// extraction as the dialog runs them, one at a time, noting what each did for
// the status line. Below both the buttons' logic and the menu.
#pragma once

#include <functional>
#include <string>

#include "app/dialog_platform.h"
#include "patch/patch_formats.h"
#include "workflows/pictures/pictures.h"
#include "workflows/rom_jobs/rom_jobs.h"

// The picture options as the small dialog shows and returns them: texts as typed.
struct picture_dialog_values {
    // Each graphic in its own settings (the fields greyed); unchecked, the
    // fields are every graphic's form and are kept as their settings.
    bool own_settings = true;
    int bpp = 4;  // 2, 4 or 8
    std::string width = "16";
    picture_palette_source palette = palette_grey;
    std::string palette_file;
    std::string palette_address;  // hexadecimal HiROM address
    std::string palette_row = "0";
};

// The dialog's session: kept from dialog start until it closes.
struct dialog_session {
    bool optimal = false;
    bool fix_checksum = false;
    bool only_changed = false;
    bool keep_backup = insert_options{}.backup;  // as insertion itself keeps it
    picture_dialog_values pictures;
    std::string job_line;      // the status line's second part: what the last job did
    std::string probed_path;      // the ROM not loaded whose size probed_size tells
    long long probed_size = -1;   // -1 unknown (unread)
    bool busy = false;         // a job is running
};
extern dialog_session session;

// The format "Criar patch BPS…" writes: the one to publish.
constexpr patch_format dialog_patch_format = patch_bps;

// A job as the dialog runs it: never two at once, no memory reported as such.
int run_busy(dialog_platform& ui, const std::function<int()>& job);

// The insertion of the dialog's button and of "Salvar ROM como…": the edit
// fields already in insert_settings, the session's options, output_path empty
// to patch the project's ROM. Notes the outcome for the status line. Returns 0 or 1.
int dialog_insertion(dialog_platform& ui, const std::string& output_path);
// The same written as a BPS patch at patch_path (the ROMs untouched); outcome, when given, gets the report.
int dialog_insertion(dialog_platform& ui, const std::string& output_path, const std::string& patch_path,
                     insert_report* outcome);
// An extraction of the dialog's button; notes the count for the status line.
int dialog_extraction(dialog_platform& ui, const extract_options& options, extract_report& report);

// The last part of a path (either separator), and a name in the working folder.
std::string file_name_of(const std::string& path);
std::string in_working_folder(const std::string& name);

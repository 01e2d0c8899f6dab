/*
 * Runs insertion and extraction for the dialog and turns their reports into the status line's job
 * text. Both go through run_busy, which raises session.busy around the platform's run_job and
 * turns an out-of-memory exception into an ordinary failure. Insertion takes its options from the
 * shared session, so what the menu switches there decides how the next insertion runs. The result
 * code goes back to the caller, which is the one to show a failure.
 */
#include "app/dialog_jobs.h"

#include <new>

#include "app/app_texts.h"
#include "app/globals.h"
#include "base/counts.h"
#include "base/messages.h"

dialog_session session;

// Sets busy without testing it: menu_command makes that test before it starts a handler. The jobs
// passed in capture the caller's locals by reference, so run_job must be done with the job before
// it returns.
int run_busy(dialog_platform& ui, const std::function<int()>& job)
{
    session.busy = true;
    int result = 1;
    try {
        result = ui.run_job(job);
    } catch (const std::bad_alloc&) {
        result = report_failure("%s", text_no_memory);
    }
    session.busy = false;
    return result;
}

std::string file_name_of(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// An empty working folder leaves the name as it is. "C:/game" and "a.bin" get path_separator
// between them, while "C:/game/" gets no second one.
std::string in_working_folder(const std::string& name)
{
    if (working_folder.empty())
        return name;
    std::string path = working_folder;
    if (path.back() != '/' && path.back() != '\\')
        path += path_separator;
    return path + name;
}

int dialog_insertion(dialog_platform& ui, const std::string& output_path)
{
    return dialog_insertion(ui, output_path, std::string(), nullptr);
}

int dialog_insertion(dialog_platform& ui, const std::string& output_path, const std::string& patch_path,
                     insert_report* outcome)
{
    insert_options options;
    options.patch_path = patch_path;
    options.patch_type = dialog_patch_format;
    options.method = session.optimal ? lz_optimal : lz_fast;
    options.fix_checksum = session.fix_checksum;
    options.output_path = output_path;
    options.backup = session.keep_backup;
    options.only_changed = session.only_changed;
    insert_report report;
    int result = run_busy(ui, [&] { return insert_graphics(insert_settings, options, &report); });
    const std::string settings =
        format_text(text_status_settings, report.effective_position,
                    report.position_from_project ? text_status_setting_from_project : text_status_setting_from_field,
                    report.effective_maximum,
                    report.maximum_from_project ? text_status_setting_from_project : text_status_setting_from_field);
    if (result == 0 && report.nothing_changed) {
        session.job_line = format_text(text_nothing_changed, file_name_of(report.rom_path).c_str()) + "\n" + settings;
    } else if (result == 0) {
        const unsigned used = static_cast<unsigned>(report.used);
        const unsigned maximum = report.effective_maximum;
        const unsigned left = static_cast<unsigned>(report.effective_maximum - report.used);
        session.job_line = format_text(text_status_inserted, file_name_of(report.written_path).c_str(),
                                       agreeing(used, text_status_used_one, text_status_used), used, used, maximum,
                                       maximum, agreeing(maximum, text_status_byte, text_status_bytes),
                                       agreeing(left, text_status_left_one, text_status_left), left, left) +
                           "\n" + settings;
    } else if (report.packed_all && report.used > report.effective_maximum) {
        // Everything was packed but is too large: with a maximum of 4096 and 4100 used, 4 is
        // missing.
        unsigned long long missing = report.used - report.effective_maximum;
        session.job_line = (takes_singular(missing) ? format_text(text_status_not_fitting_one, missing, missing)
                                                    : format_text(text_status_not_fitting, missing, missing));
    } else {
        // Other failures have no size to tell, so the line of an earlier job is dropped.
        session.job_line.clear();
    }
    // Copied for failures too, so the caller can examine what went wrong.
    if (outcome)
        *outcome = report;
    return result;
}

// A failed extraction leaves job_line as it was, unlike dialog_insertion, which rewrites or clears
// it.
int dialog_extraction(dialog_platform& ui, const extract_options& options, extract_report& report)
{
    int result = run_busy(ui, [&] { return extract_graphics(snes_rom, options, &report); });
    if (result == 0)
        session.job_line =
            (takes_singular(report.graphics_written) ? format_text(text_status_extracted_one, report.graphics_written,
                                                                   in_working_folder(graphics_folder).c_str())
                                                     : format_text(text_status_extracted, report.graphics_written,
                                                                   in_working_folder(graphics_folder).c_str()));
    return result;
}
